// The project file: archive encoding, envelope, project record, scrambling.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include <unistd.h>

#include "project/Archive.h"
#include "project/MU50Project.h"
#include "project/ProjectFile.h"
#include "project/ProjectFileIo.h"
#include "project/ScrambleText.h"

using namespace qt40::project;

namespace {

using Bytes = std::vector<uint8_t>;

// Copies each character of the text as one byte, so expected file bytes can be written as string
// literals.
Bytes Ascii(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Shared writer for the tests: it requires status 0 and a valid flag of 1, then returns the bytes.
Bytes Save(CMU50Project& project) {
  Bytes bytes;
  int valid = 0;
  EXPECT_EQ(WriteProjectBytes(bytes, project, valid), 0u);
  EXPECT_EQ(valid, 1);
  return bytes;
}

// Fills every stored list, including an empty text in m_params80 and a text with bytes above 0x7F
// in m_paramsSystem. A round trip therefore covers empty entries and high bytes, as well as the
// password and a reserved array.
CMU50Project SmallProject() {
  CMU50Project p;
  p.m_nIdent21 = 121;
  p.m_nHwVariant = 107;
  p.m_nOpVersion = 31;
  p.m_nPasswordState = 2;
  p.m_strProjectPassword = "secret";
  p.m_reserved1 = {1, 2, 3};
  p.m_structure = {"B4,1,0=93,0,0,0,0,0,0", "B4,5,0=1,0,0,0,0,0,0"};
  p.m_params85 = {"B2,1,85=1,2,3"};
  p.m_paramsB3 = {"B3,5,0=4,5,6"};
  p.m_paramsIndexed = {"B2,1,0=7,8,9", "B2,1,1=1,1,1"};
  p.m_params80 = {"B2,1,80=x", ""};
  p.m_paramsExtended = {"31,1,1=12.500", "23,1,0=3"};
  p.m_paramsSystem = {"72,0,35=3", std::string("\xe9\x01\xff", 3)};
  return p;
}

// Compares the lists, the reserved arrays, the password and the five integers that SmallProject or
// the version test set.
void ExpectSameRecord(const CMU50Project& a, const CMU50Project& b) {
  EXPECT_EQ(a.m_structure, b.m_structure);
  EXPECT_EQ(a.m_params85, b.m_params85);
  EXPECT_EQ(a.m_params80, b.m_params80);
  EXPECT_EQ(a.m_paramsIndexed, b.m_paramsIndexed);
  EXPECT_EQ(a.m_paramsB3, b.m_paramsB3);
  EXPECT_EQ(a.m_paramsSystem, b.m_paramsSystem);
  EXPECT_EQ(a.m_paramsExtended, b.m_paramsExtended);
  EXPECT_EQ(a.m_reserved1, b.m_reserved1);
  EXPECT_EQ(a.m_reserved2, b.m_reserved2);
  EXPECT_EQ(a.m_strProjectPassword, b.m_strProjectPassword);
  EXPECT_EQ(a.m_nIdent21, b.m_nIdent21);
  EXPECT_EQ(a.m_nHwVariant, b.m_nHwVariant);
  EXPECT_EQ(a.m_nOpVersion, b.m_nOpVersion);
  EXPECT_EQ(a.m_nPasswordState, b.m_nPasswordState);
  EXPECT_EQ(a.m_bSamePasswordOnly, b.m_bSamePasswordOnly);
}

TEST(ProjectFile, EmptyProjectHasExactLayout) {
  CMU50Project p;
  // Distinct values show the stored order of the eleven integers.
  int32_t* fields[] = {&p.m_nIdent21, &p.m_nHwVariant, &p.m_nSwNumber, &p.m_nIdent23,
                       &p.m_nSwVersion, &p.m_nOpVersion, &p.m_nIdent27, &p.m_nHwNumber,
                       &p.m_nPasswordMode, &p.m_nPasswordAttempts, &p.m_nPasswordState};
  // Each value is 0x01020300 plus its index, so the four little-endian bytes read i, 03, 02, 01
  // and the first byte shows where each field was stored.
  for (int i = 0; i < 11; ++i) *fields[i] = 0x01020300 + i;
  // The eleventh integer is set negative so the layout check also shows a signed value stored in
  // two's complement, here FE FF FF FF.
  p.m_nPasswordState = -2;
  const Bytes bytes = Save(p);

  // The file has 10 signature bytes, 44 bytes for eleven 32-bit integers, and a length byte with
  // 16 password bytes. The 18 trailing bytes match two empty reserved arrays and seven empty
  // lists, each with a two-byte count.
  ASSERT_EQ(bytes.size(), 1u + 9 + 44 + 1 + 16 + 2 + 2 + 7 * 2);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 10), Ascii("\x09QT40-V1.0"));
  for (int i = 0; i < 10; ++i) {
    const Bytes expected = {static_cast<uint8_t>(i), 0x03, 0x02, 0x01};
    EXPECT_EQ(Bytes(bytes.begin() + 10 + 4 * i, bytes.begin() + 14 + 4 * i), expected) << i;
  }
  EXPECT_EQ(Bytes(bytes.begin() + 50, bytes.begin() + 54), (Bytes{0xFE, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(bytes[54], 16);
  std::string password(bytes.begin() + 55, bytes.begin() + 71);
  EXPECT_NE(password, std::string(16, ' '));  // stored scrambled
  // ScrambleText is its own inverse, so applying it to the stored bytes gives back the clear text:
  // an empty password padded with blanks to sixteen.
  ScrambleText(password);
  EXPECT_EQ(password, std::string(16, ' '));
  EXPECT_EQ(Bytes(bytes.begin() + 71, bytes.end()), Bytes(18, 0));
}

TEST(ProjectFile, RoundTripKeepsEveryStoredField) {
  CMU50Project original = SmallProject();
  const Bytes bytes = Save(original);
  CMU50Project copy;
  int valid = 0;
  // Reading returns 0 on success and sets valid to 1.
  ASSERT_EQ(ReadProjectBytes(bytes, copy, valid), 0u);
  EXPECT_EQ(valid, 1);
  ExpectSameRecord(copy, original);
  // The texts are stored scrambled, never in clear.
  const std::string raw(bytes.begin(), bytes.end());
  // Searching the raw bytes for clear text confirms that list entries and the password are stored
  // only in scrambled form.
  EXPECT_EQ(raw.find("B4,1,0"), std::string::npos);
  EXPECT_EQ(raw.find("secret"), std::string::npos);
}

TEST(ProjectFile, SamePasswordFlagSelectsVersion) {
  CMU50Project project;
  project.m_bSamePasswordOnly = 1;
  Bytes bytes = Save(project);
  // A nonzero flag switches the signature to V1.1 and adds a 32-bit flag at bytes 10 to 13, ahead
  // of the integers.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 14), Ascii(std::string("\x09QT40-V1.1\x01\0\0\0", 14)));

  // Any nonzero flag stands as stored and is written back unchanged.
  bytes[10] = 7;
  CMU50Project loaded;
  int valid = 0;
  ASSERT_EQ(ReadProjectBytes(bytes, loaded, valid), 0u);
  EXPECT_EQ(loaded.m_bSamePasswordOnly, 7);
  // Writing the loaded project back gives the edited bytes exactly, flag value 7 included.
  EXPECT_EQ(Save(loaded), bytes);

  // A V1.0 file clears a flag the project had.
  loaded.m_bSamePasswordOnly = 0;
  // With the flag at 0, the file is written as V1.0 without a flag field. Reading that file resets
  // the target's flag to 0 instead of leaving its old value.
  const Bytes v10 = Save(loaded);
  CMU50Project target;
  target.m_bSamePasswordOnly = 1;
  ASSERT_EQ(ReadProjectBytes(v10, target, valid), 0u);
  EXPECT_EQ(target.m_bSamePasswordOnly, 0);
}

TEST(ProjectFile, ForeignSignatureIsUnexpectedFormat) {
  CMU50Project source = SmallProject();
  const Bytes good = Save(source);
  // The signatures cover a newer version, lower case, a shorter length and unrelated text.
  for (const char* signature : {"QT40-V1.2", "qt40-v1.0", "QT40-V1.", "XXXXXXXXX"}) {
    Bytes bytes = good;
    const std::string sig = signature;
    // The original ten-byte prefix, a length byte plus nine characters, is replaced by the new
    // text and its own length byte.
    bytes.erase(bytes.begin(), bytes.begin() + 10);
    bytes.insert(bytes.begin(), sig.begin(), sig.end());
    bytes.insert(bytes.begin(), static_cast<uint8_t>(sig.size()));
    CMU50Project project;
    // valid starts at 1 so the test can see the failed read set it to 0.
    int valid = 1;
    EXPECT_EQ(ReadProjectBytes(bytes, project, valid), IDS_INVALID_FORMAT) << signature;
    EXPECT_EQ(valid, 0) << signature;
  }
}

TEST(ProjectFile, SignatureInSixteenBitCharactersIsAccepted) {
  CMU50Project original = SmallProject();
  original.m_bSamePasswordOnly = 1;
  Bytes bytes = Save(original);
  // The wide form is the marker FF FE FF, a character count of 9, then each character as two
  // little-endian bytes.
  Bytes wide = {0xFF, 0xFE, 0xFF, 9};
  for (char c : std::string("QT40-V1.1")) {
    wide.push_back(static_cast<uint8_t>(c));
    wide.push_back(0);
  }
  bytes.erase(bytes.begin(), bytes.begin() + 10);
  bytes.insert(bytes.begin(), wide.begin(), wide.end());
  CMU50Project loaded;
  int valid = 0;
  ASSERT_EQ(ReadProjectBytes(bytes, loaded, valid), 0u);
  ExpectSameRecord(loaded, original);
}

TEST(ProjectFile, EveryCutFailsCleanly) {
  CMU50Project source = SmallProject();
  const Bytes full = Save(source);
  // Every proper prefix, from one byte up to one byte short, must be rejected with
  // IDS_INVALID_FORMAT.
  for (size_t length = 1; length < full.size(); ++length) {
    CMU50Project project;
    int valid = 1;
    const Bytes cut(full.begin(), full.begin() + static_cast<long>(length));
    EXPECT_EQ(ReadProjectBytes(cut, project, valid), IDS_INVALID_FORMAT) << length;
  }
  // Nothing at all is read from an empty file, and that is no failure.
  CMU50Project project = SmallProject();
  int valid = 1;
  // An empty input returns 0, leaves valid at 1 and leaves the project untouched, so its two
  // structure entries remain.
  EXPECT_EQ(ReadProjectBytes({}, project, valid), 0u);
  EXPECT_EQ(valid, 1);
  EXPECT_EQ(project.m_structure.size(), 2u);
}

TEST(ProjectFile, PasswordIsSixteenCharactersWithoutTrailingBlanks) {
  struct Case {
    std::string stored, readBack;
  } cases[] = {
      {"abc", "abc"},
      {"0123456789abcdef", "0123456789abcdef"},
      {"0123456789abcdefGHIJ", "0123456789abcdef"},
      {"pass  ", "pass"},
      {"", ""},
  };
  for (const Case& c : cases) {
    CMU50Project project;
    project.m_strProjectPassword = c.stored;
    const Bytes bytes = Save(project);
    EXPECT_EQ(bytes[54], 16) << c.stored;
    CMU50Project loaded;
    int valid = 0;
    ASSERT_EQ(ReadProjectBytes(bytes, loaded, valid), 0u);
    EXPECT_EQ(loaded.m_strProjectPassword, c.readBack) << c.stored;
  }
}

TEST(ProjectModel, WritingLeavesListsAndReadingLeavesSlotArrays) {
  CMU50Project project = SmallProject();
  const CProjectEntry before = project.m_structure;
  const Bytes bytes = Save(project);
  EXPECT_EQ(project.m_structure, before);

  CMU50Project target;
  // The target's slot arrays and used count are set to values that reading must leave alone, while
  // its stale system texts must be replaced.
  target.m_slotUsed.assign(kSlotCount, 1);
  target.m_slotType.assign(kSlotCount, 93);
  target.m_nUsedSlots = 12;
  target.m_paramsSystem = {"stale", "texts", "go"};
  int valid = 0;
  ASSERT_EQ(ReadProjectBytes(bytes, target, valid), 0u);
  EXPECT_EQ(target.m_slotUsed.size(), size_t(kSlotCount));
  EXPECT_EQ(target.m_slotType[7], 93);
  EXPECT_EQ(target.m_nUsedSlots, 12);
  EXPECT_EQ(target.m_paramsSystem, project.m_paramsSystem);
}

TEST(ProjectModel, CopyFromKeepsReservedAndClearKeepsIdentity) {
  CMU50Project file = SmallProject();
  CMU50Project device;
  // Afterwards the device has no reserved data, though the file had some.
  device.CopyFrom(file);  // reserved arrays are not carried
  EXPECT_TRUE(device.m_reserved1.empty());
  device.m_reserved2 = {9};
  file.m_reserved1 = {4, 4};
  device.m_bSamePasswordOnly = 1;
  file.CopyFrom(device);
  // CopyFrom left the target's own reserved arrays as they were, while the flag, password and
  // lists were copied over.
  EXPECT_EQ(file.m_reserved1, (Bytes{4, 4}));
  EXPECT_TRUE(file.m_reserved2.empty());
  EXPECT_EQ(file.m_bSamePasswordOnly, 1);
  EXPECT_EQ(file.m_strProjectPassword, "secret");
  EXPECT_EQ(file.m_paramsExtended.size(), 2u);

  // Clear empties the lists and the reserved arrays but keeps identity fields such as the op
  // version and the password.
  file.Clear();
  EXPECT_TRUE(file.m_structure.empty() && file.m_paramsSystem.empty() && file.m_reserved1.empty());
  EXPECT_EQ(file.m_nOpVersion, 31);
  EXPECT_EQ(file.m_strProjectPassword, "secret");
}

TEST(Archive, LengthPrefixForms) {
  // Lengths 254/255 and 0xFFFD/0xFFFE sit on each side of the prefix-size boundaries.
  for (size_t length : {size_t(0), size_t(254), size_t(255), size_t(0xFFFD), size_t(0xFFFE),
                        size_t(70000)}) {
    CArchive out;
    const std::string text(length, 'q');
    out.WriteString(text);
    const Bytes& bytes = out.Buffer();
    // For example, 254 takes a one-byte prefix, 255 and 0xFFFD take three bytes, and 0xFFFE and
    // 70000 take seven.
    const size_t prefix = length < 255 ? 1 : length < 0xFFFE ? 3 : 7;
    EXPECT_EQ(bytes.size(), prefix + length) << length;
    CArchive in(bytes);
    EXPECT_EQ(in.ReadString(), text) << length;
    EXPECT_EQ(in.Remaining(), 0u);
  }
}

TEST(Archive, ReadsEightByteLengthsUpToTheLimit) {
  // Seven 0xFF bytes announce an eight-byte little-endian length; here the length is 3, followed
  // by "abc".
  Bytes header = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  Bytes small = header;
  for (uint8_t b : {3, 0, 0, 0, 0, 0, 0, 0}) small.push_back(b);
  for (char c : std::string("abc")) small.push_back(static_cast<uint8_t>(c));
  CArchive in(small);
  EXPECT_EQ(in.ReadString(), "abc");

  struct Case {
    Bytes length;
    CArchiveException::Cause cause;
  } cases[] = {
      {{0x00, 0x00, 0x00, 0x80, 0, 0, 0, 0}, CArchiveException::generic},    // 2^31
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, CArchiveException::generic},
      {{0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}, CArchiveException::endOfFile},  // 2^31-1, not there
  };
  for (const Case& c : cases) {
    Bytes bytes = header;
    bytes.insert(bytes.end(), c.length.begin(), c.length.end());
    CArchive ar(bytes);
    try {
      ar.ReadString();
      ADD_FAILURE() << "no exception";
    } catch (const CArchiveException& e) {
      EXPECT_EQ(e.m_cause, c.cause);
    }
  }
}

TEST(Archive, HugeLengthsFailBeforeAllocating) {
  // The inputs are a 32-bit length of 0x7FFFFFFF with one data byte, and the wide form with an
  // equally large count. Both must throw rather than succeed.
  const Bytes cases[] = {
      {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a'},  // string of 2^31-1 bytes
      {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 0},
  };
  for (const Bytes& bytes : cases) {
    CArchive ar(bytes);
    EXPECT_THROW(ar.ReadString(), CArchiveException);
  }
  // The count escape FF FF is followed by a 32-bit count that exceeds the two bytes present.
  const Bytes array = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2};
  CArchive ar(array);
  EXPECT_THROW(ar.ReadByteArray(), CArchiveException);
  const Bytes list = {0xFF, 0xFF, 1, 'x'};  // 65535 texts announced
  CArchive listAr(list);
  CProjectEntry entry;
  EXPECT_THROW(entry.Serialize(listAr), CArchiveException);
}

TEST(Archive, SixteenBitCharactersBecomeLatin1OrQuestionMark) {
  // The 16-bit units 'A' and 0xE9 each fit in one byte, while 0x20AC and 0xD800 lie above 0xFF and
  // become '?'.
  const Bytes bytes = {0xFF, 0xFE, 0xFF, 4, 'A', 0, 0xE9, 0, 0xAC, 0x20, 0x00, 0xD8};
  CArchive ar(bytes);
  EXPECT_EQ(ar.ReadString(), "A\xE9??");
}

TEST(Archive, CountEscapeForLargeByteArrays) {
  CArchive out;
  // 0x10000 bytes do not fit a 16-bit count, so the writer emits FF FF and then the 32-bit count
  // 65536. The small array that follows checks that reading stays aligned.
  Bytes big(0x10000, 0x5A);
  out.WriteByteArray(big);
  out.WriteByteArray({1, 2});
  const Bytes& bytes = out.Buffer();
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 6), (Bytes{0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}));
  CArchive in(bytes);
  EXPECT_EQ(in.ReadByteArray(), big);
  EXPECT_EQ(in.ReadByteArray(), (Bytes{1, 2}));
}

TEST(ProjectFileIo, FilesOnDisk) {
  // The process id keeps the directory separate from other test runs.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("qt40-project-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "a.bdg").string();

  CMU50Project original = SmallProject();
  int valid = 0;
  ASSERT_EQ(SaveProjectFile(path, original, valid), 0u);
  EXPECT_EQ(valid, 1);
  CMU50Project loaded;
  valid = 0;
  ASSERT_EQ(LoadProjectFile(path, loaded, valid), 0u);
  ExpectSameRecord(loaded, original);

  // A list too long for its word count is refused; the file on disk stays as it was.
  std::ifstream before(path, std::ios::binary);
  const Bytes oldBytes((std::istreambuf_iterator<char>(before)), {});
  CMU50Project tooLong = SmallProject();
  // 0x10000 texts exceed a 16-bit list count, so the save fails and must not touch the earlier
  // file.
  tooLong.m_params80.assign(0x10000, "B2,1,80=1");
  EXPECT_EQ(SaveProjectFile(path, tooLong, valid), IDS_FAILED_TO_SAVE_DOC);
  std::ifstream after(path, std::ios::binary);
  EXPECT_EQ(Bytes((std::istreambuf_iterator<char>(after)), {}), oldBytes);

  // A missing file yields the nonzero code 61858, while an empty file loads with status 0 and
  // leaves valid unchanged.
  EXPECT_EQ(LoadProjectFile((dir / "missing.bdg").string(), loaded, valid), 61858u);
  const std::string empty = (dir / "empty.bdg").string();
  std::ofstream(empty).close();
  valid = 1;
  EXPECT_EQ(LoadProjectFile(empty, loaded, valid), 0u);
  EXPECT_EQ(valid, 1);
  std::filesystem::remove_all(dir);
}

TEST(ScrambleText, TableRowsAreInvolutions) {
  // Every one of the 64 rows maps 0..127 into 0..127, and applying a row twice returns the input,
  // so each row is its own inverse.
  for (int row = 0; row < 64; ++row) {
    for (int c = 0; c < 128; ++c) {
      ASSERT_LT(ScrambleTable[row][c], 128) << row;
      ASSERT_EQ(ScrambleTable[row][ScrambleTable[row][c]], c) << row << "," << c;
    }
  }
}

TEST(ScrambleText, SelfInverseKeepingLengthAndLowestBits) {
  std::mt19937 rng(12345);
  // Lengths step by 1 up to 20, then by 37 up to 300, each filled with random bytes.
  for (size_t length = 0; length < 300; length += (length < 20 ? 1 : 37)) {
    std::string text(length, '\0');
    for (char& c : text) c = static_cast<char>(rng() & 0xFF);
    std::string scrambled = text;
    ScrambleText(scrambled);
    ASSERT_EQ(scrambled.size(), length);
    for (size_t i = 0; i < length; ++i) {
      // The lowest bit of every byte survives scrambling, the length is kept, any text of eight or
      // more bytes changes, and a second pass restores the input.
      ASSERT_EQ(scrambled[i] & 1, text[i] & 1) << length << "@" << i;
    }
    if (length >= 8) {
      EXPECT_NE(scrambled, text) << length;
    }
    ScrambleText(scrambled);
    ASSERT_EQ(scrambled, text) << length;
  }
}

}  // namespace
