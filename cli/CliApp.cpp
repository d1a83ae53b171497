/*
 * Builds the qt40 command line with CLI11, parses it and runs the single subcommand given. Each
 * subcommand binds its options into a struct declared in RunCli. The link options struct is shared
 * by info, upload, download and verify, while scan and backup get the scan options into structs of
 * their own. After parsing, it refuses more than one reader of standard input, installs a terminal
 * front end for as long as the command runs, and returns the chosen Run*Command's result as the
 * exit status.
 */
#include "cli/CliApp.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <iostream>
#include <locale>

#include "cli/CliRuntime.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/TerminalFrontEnd.h"
#include "platform/FrontEnd.h"
#include "sim/SimulatedPorts.h"

namespace qt40::cli {
namespace {

// The terminal front end for the run of one command.
class CFrontEndScope {
public:
  // SetFrontEnd hands back the front end it replaces. The destructor puts that one back, so the
  // terminal front end is in place only while the scope lives, also when the command returns
  // early.
  explicit CFrontEndScope(CFrontEnd* frontEnd) : m_pPrevious(SetFrontEnd(frontEnd)) {}
  ~CFrontEndScope() { SetFrontEnd(m_pPrevious); }
  // Copies are deleted so the previous front end is restored exactly once.
  CFrontEndScope(const CFrontEndScope&) = delete;
  CFrontEndScope& operator=(const CFrontEndScope&) = delete;

private:
  CFrontEnd* m_pPrevious;
};

// withPort is false for backup, which takes its own repeatable --port into a list of lines.
void AddScanOptions(CLI::App& command, CScanOptions& options, bool withPort = true) {
  if (withPort)
    command.add_option("--port", options.strPort,
                       "COM1 ... COM8, SIM, a device path or tcp://HOST:PORT; default: the stored port");
  // Any other protocol name fails at parse time with the usage status.
  command.add_option("--protocol", options.strProtocol, "iso1745, modbus or both; default: the stored protocol")
      ->check(CLI::IsMember({"iso1745", "modbus", "both"}));
  command.add_option("--baud", options.strBaud, "speeds to try, e.g. 9600,19200; default: the stored speed");
  command.add_option("--addresses", options.strAddresses,
                     "addresses to probe, e.g. 1-20,31,40-45; default: 0-99 (Modbus: 1-99)");
  // Out-of-range values are parse errors: --timeout 5 or 20000 exits with the usage status.
  command.add_option("--timeout", options.nTimeoutMs, "answer time-out in ms for this command (default 100)")
      ->check(CLI::Range(10, 10000));
  command.add_option("--gap", options.nGapMs,
                     "silence in ms kept between exchanges, when longer than the minimum (ISO 1745: 5 ms, "
                     "Modbus: 3.5 characters)")
      ->check(CLI::Range(0, 10000));
  AddRs485Options(command, options.strRs485, options.strRs485Delays);
  command.add_flag("--trace", options.bTrace,
                   "print every frame sent and received, with a time stamp, on standard error");
  // Quiet also turns off the progress display (see the terminal options below).
  command.add_flag("-q,--quiet", options.bQuiet, "no progress: only the devices and what went wrong");
}

// what is set into the --archive help text, naming what the versions keep.
void AddArchiveOptions(CLI::App& command, CArchiveOptions& options, const std::string& what) {
  command.add_option("--archive", options.strFolder,
                     "keep " + what + " as versions in the engineering archive in this folder (a git "
                     "repository, made on first use)");
  command.add_flag("--strip-passwords", options.bStripPasswords,
                   "keep the versions without the engineering password text (the archive still says "
                   "whether a device has one); such a version cannot be downloaded");
  command.add_option("--push", options.strPush,
                     "with --archive: push the archive to this git remote (a remote's name in the archive, or a "
                     "URL or path) after the commit; when another station pushed first, its versions are "
                     "fetched and this one's replayed on top");
}

}  // namespace

// Returns the process exit status: the parser's result for help or usage errors, else the result
// of the command run.
int RunCli(int argc, char** argv) {
  // Numbers on the output never follow the user's locale.
  std::cout.imbue(std::locale::classic());
  std::cerr.imbue(std::locale::classic());
  // Registered before parsing and before any command opens a port.
  mu50::RegisterSimulatedPorts();

  CLI::App app{"qt40: identity, upload and download of MU50 devices, and a readable view of "
               "project files (.bdg)."};
  app.footer(ExitStatusHelp());
  // Exactly one subcommand: none at all raises the RequiredError handled below.
  app.require_subcommand(1);
  // The tool's own errors say whose they are, as other command-line tools'
  // do; the subcommands made below inherit it.
  app.failure_message([](const CLI::App* command, const CLI::Error& error) {
    // For example, a bad option value prints the parser's simple message behind "qt40: ".
    return "qt40: " + CLI::FailureMessage::simple(command, error);
  });
  // The project's version, the one the desktop program's version block holds.
  app.set_version_flag("--version", std::string("qt40 ") + QT40_VERSION, "print the version and exit");

  // CLI11 writes into these structs while parsing, so they must outlive both parse and the
  // dispatch at the end.
  CLinkOptions link;
  CUploadOptions upload;
  CDownloadOptions download;
  CVerifyOptions verify;
  CShowOptions show;
  CDiffCommandOptions diff;
  CPortsOptions ports;
  CInfoOptions infoOptions;
  CScanOptions scan;
  CBackupOptions backup;
  CHistoryOptions history;

  CLI::App* info = app.add_subcommand("info", "Read the identity of the device and print it as the info view shows it");
  AddLinkOptions(*info, link);
  info->add_flag("--json", infoOptions.bJson, "print JSON instead of text");

  CLI::App* up = app.add_subcommand("upload", "Read the engineering of the device into a project file");
  // A missing FILE is a parse error, so the upload never runs without a target.
  up->add_option("FILE", upload.strFile,
                 "the project file to write (.bdg; - writes standard output, which must not be a terminal)")
      ->required();
  up->add_flag("--force", upload.bForce, "overwrite an existing file (it stays untouched when the upload fails)");
  up->add_option("--password-file", upload.strPasswordFile,
                 "file whose first line is the password of a protected device, - for standard input "
                 "(else QT40_PASSWORD, else a prompt when standard input is a terminal)");
  up->add_flag("--same-password-only", upload.bSamePasswordOnly,
               "Allow download only for devices with same password.");
  AddLinkOptions(*up, link);

  CLI::App* down = app.add_subcommand("download", "Write the engineering of a project file into the device");
  down->add_option("FILE", download.strFile, "the project file to send (.bdg; - reads standard input)")->required();
  down->add_flag("--transmit-address", download.bTransmitAddress, "Transmit address and transm.speed");
  // The flag's pointer is kept so that --json can require it: download --json without --verify is
  // a usage error.
  CLI::Option* downVerify = down->add_flag("--verify", download.bVerify,
                                           "read the engineering back and compare it with the project; exit "
                                           "status 1 when the device does not hold what was written");
  down->add_flag("--json", download.bJson, "--verify: print the comparison as JSON instead of text")
      ->needs(downVerify);
  down->add_option("--password-file", download.strPasswordFile,
                   "--verify: file whose first line is the device's password, when the project "
                   "carries none (- reads standard input)");
  AddArchiveOptions(*down, download.archive, "what the device holds after the download (read back as by --verify)");
  AddLinkOptions(*down, link);

  CLI::App* ve = app.add_subcommand(
      "verify", "Compare the engineering of the device with a project file; exit status 0 when the "
                "device holds it, 1 when it differs");
  ve->add_option("FILE", verify.strFile,
                 "the project file (.bdg; - reads standard input; archive:PORT/ADDRESS[@REV] a version of the "
                 "engineering archive, to check that the device still holds it)")
      ->required();
  ve->add_option("--archive", verify.strArchive,
                 "the engineering archive an archive: FILE is read from (default: $XDG_DATA_HOME/qt40/archive)");
  ve->add_flag("--transmit-address", verify.bTransmitAddress,
               "compare address and transmission speed too, as a download with --transmit-address "
               "writes them");
  ve->add_option("--password-file", verify.strPasswordFile,
                 "file whose first line is the password of a protected device (- reads standard "
                 "input; default: the project's password, else QT40_PASSWORD, else a prompt)");
  ve->add_flag("--reveal-password", verify.bRevealPassword, "show both passwords when they differ");
  ve->add_flag("--json", verify.bJson, "print the comparison as JSON instead of text");
  AddLinkOptions(*ve, link);

  CLI::App* sh = app.add_subcommand("show", "Print a project file: identity, password state and every text");
  sh->add_option("FILE", show.strFile,
                 "the project file (.bdg; - reads standard input; archive:PORT/ADDRESS[@REV] a version of the "
                 "engineering archive)")
      ->required();
  sh->add_option("--archive", show.strArchive,
                 "the engineering archive an archive: name reads (default: $XDG_DATA_HOME/qt40/archive)");
  sh->add_flag("--json", show.bJson, "print JSON instead of text");
  sh->add_flag("--reveal-password", show.bRevealPassword, "include the engineering password itself");

  CLI::App* df = app.add_subcommand("diff", "Compare two project files; exit status 0 when equal, 1 when they differ");
  df->add_option("A", diff.strFileA, "the first project file (- reads standard input)")->required();
  df->add_option("B", diff.strFileB, "the second project file (- reads standard input)")->required();
  df->add_flag("--reveal-password", diff.bRevealPassword, "show both passwords when they differ");
  df->add_flag("--json", diff.bJson, "print the differences as JSON instead of text");

  CLI::App* po = app.add_subcommand("ports", "List COM1 to COM8 with their devices, then the other serial ports found");
  po->add_flag("--json", ports.bJson, "print JSON instead of text");

  CLI::App* sc = app.add_subcommand("scan", "Find the devices on a line: one line per device that answers");
  AddScanOptions(*sc, scan);
  sc->add_flag("--json", scan.bJson, "print one JSON document of the devices found instead of text");

  CLI::App* bu = app.add_subcommand(
      "backup", "Scan the lines and upload every device found into a project file of its own in DIR");
  bu->add_option("--port", backup.ports,
                 "a line to back up (COM1 ... COM8, SIM, a device path or tcp://HOST:PORT); repeat it for "
                 "several lines, which run at the same time");
  bu->add_option("--lines", backup.strLinesFile,
                 "an INI file of lines to back up, one section per line with port, protocol, baud, addresses, "
                 "password-file, timeout and gap (the options are its defaults)");
  // Backup has no single --port here; its lines come from its repeatable --port or from --lines.
  AddScanOptions(*bu, backup.scan, false);
  bu->add_option("--password-file", backup.strPasswordFile,
                 "file whose first line is the password tried on every protected device (without it they "
                 "are skipped as \"protected\")");
  bu->add_option("DIR", backup.strFolder, "the folder of the project files and the summary")->required();
  AddArchiveOptions(*bu, backup.archive, "every device that is new or changed");
  // needs looks up --archive by name, so AddArchiveOptions must have added it to bu first;
  // --on-change alone is then a usage error.
  bu->add_option("--on-change", backup.strOnChange,
                 "with --archive: a command run (without a shell) for each new or changed device, with "
                 "QT40_PORT, QT40_ADDRESS, QT40_FILE, QT40_CHANGE, QT40_PLACE, QT40_COMMIT and QT40_ARCHIVE "
                 "in its environment")
      ->needs(bu->get_option("--archive"));

  CLI::App* hi = app.add_subcommand("history", "List the versions of the engineering archive, or the differences "
                                               "between two");
  hi->add_option("--archive", history.strArchive,
                 "the engineering archive (default: $XDG_DATA_HOME/qt40/archive)");
  hi->add_option("--port", history.strPort, "only the devices of this line");
  hi->add_option("--address", history.nAddress, "only the devices at this address")->check(CLI::Range(0, 99));
  // Takes one or two revisions: REV alone or REV REV2.
  hi->add_option("--diff", history.diff,
                 "print the differences of the engineering between two versions (REV REV2), or what version "
                 "REV changed; exit status 1 when there are any")
      ->expected(1, 2);
  hi->add_flag("--json", history.bJson, "print JSON instead of text");

  // Each command's own --help ends with the exit statuses too.
  for (CLI::App* command : {info, up, down, ve, sh, df, po, sc, bu, hi}) command->footer(ExitStatusHelp());

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // A word that is no command reaches the parser as a missing command:
    // name the word instead.
    if (dynamic_cast<const CLI::RequiredError*>(&e) && app.get_subcommands().empty() && !app.remaining().empty()) {
      // For example, "qt40 frobnicate" parses no subcommand and leaves "frobnicate" over, so the
      // user sees the word named instead of a missing-command error.
      std::cerr << "qt40: '" << app.remaining().front()
                << "' is no command or option of qt40; the commands are info, upload, download, verify, show, "
                   "diff, ports, scan, backup and history.\nRun with --help for more information.\n";
      return kExitUsage;
    }
    // Help and usage errors are the parser's own output; only usage fails.
    int code = app.exit(e);
    // app.exit prints help, the version or the error. It returns 0 for --help and --version, which
    // map to success, and anything else maps to the usage status.
    return code == 0 ? kExitOk : kExitUsage;
  }

  // Standard input ("-") is read once: one project, or the password.
  int stdinReaders = 0;
  // Counts every "-" among the eight fields that can read standard input. For example, "diff - -"
  // or "verify - --password-file -" gives 2 and is refused.
  for (const std::string* name : {&show.strFile, &diff.strFileA, &diff.strFileB, &download.strFile, &verify.strFile,
                                  &upload.strPasswordFile, &download.strPasswordFile, &verify.strPasswordFile})
    stdinReaders += *name == "-" ? 1 : 0;
  if (stdinReaders > 1) {
    std::cerr << "qt40: standard input (-) can give only one thing: a project or the password, not both.\n";
    return kExitUsage;
  }

  CTerminalOptions terminal;
  // Quiet may come from the link, scan or backup options, whichever command carried -q.
  terminal.bQuiet = link.bQuiet || scan.bQuiet || backup.scan.bQuiet;
  // Progress shows only when standard error is a terminal and quiet is off; with standard error
  // sent to a file there is none.
  terminal.bProgress = isatty(STDERR_FILENO) != 0 && !terminal.bQuiet;
  terminal.bAnswerYes = link.bYes;
  CTerminalFrontEnd frontEnd(std::cerr, terminal);
  // The scope lives until RunCli returns, so the front end stays installed through the whole
  // Run*Command call.
  CFrontEndScope scope(&frontEnd);
  InitCliRuntime();

  // The parsed() checks find the single subcommand the parser accepted.
  if (info->parsed()) return RunInfoCommand(link, infoOptions, frontEnd);
  if (up->parsed()) return RunUploadCommand(link, upload, frontEnd);
  if (down->parsed()) return RunDownloadCommand(link, download, frontEnd);
  if (ve->parsed()) return RunVerifyCommand(link, verify, frontEnd);
  if (sh->parsed()) return RunShowCommand(show, frontEnd);
  if (df->parsed()) return RunDiffCommand(diff, frontEnd);
  if (po->parsed()) return RunPortsCommand(ports, frontEnd);
  if (sc->parsed()) return RunScanCommand(scan, frontEnd);
  if (bu->parsed()) return RunBackupCommand(backup, frontEnd);
  if (hi->parsed()) return RunHistoryCommand(history, frontEnd);
  // Reached only if no subcommand is marked parsed.
  return kExitUsage;
}

}  // namespace qt40::cli
