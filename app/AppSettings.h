#pragma once
// The communication values the program keeps in section "Settings" of the
// settings store: read at start-up, written back by the orderly exit.

class CCommunication;

// "ComPort" (0), "Baudrate" (9600), "Address" (0), "ComType" (0), in this
// order, each cut to its low 16 bits. "DownloadAddress" is not read: every
// run starts with the flag clear.
void ReadCommunicationSettings(CCommunication& communication);

// "Language", "ComPort", "Baudrate", "Address", "DownloadAddress", "ComType",
// in this order, each widened with its sign, set in the store's memory.
void SetExitSettings(const CCommunication& communication, int languageIndex);
// The same, written to the settings file at once, as one: false when that
// failed (the file is then as it was; the store's LastFlushCause tells why).
bool WriteExitSettings(const CCommunication& communication, int languageIndex);
