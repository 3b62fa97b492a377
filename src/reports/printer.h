// The printer channel: where the bytes of a report run go.
//
// Each report run is one printer job. The setting HOLLOW_PRINTER (read when a
// job begins) names the printer:
//   - a path: the bytes are appended to that file as they are printed;
//   - "|command": the job's bytes go to the standard input of
//     `/bin/sh -c command` in one piece when the job ends;
//   - "pdf:FOLDER": each job is a PDF file of its own in FOLDER (the
//     current folder when empty), named after the report (pdf_printer.h);
//   - unset or empty: the job goes in one piece to the system spooler ("lp",
//     looked for along PATH) when it ends, or, when there is no spooler, is
//     appended to "PRINTER.TXT" in the current folder.
// Bytes come in as code page 437; CR, LF and FF pass unchanged and the
// characters above 127 are written as UTF-8.
//
// Nothing waits on the printer without end: a file, device or FIFO is
// written without blocking, and a printer that takes no byte for the
// not-ready time (10 seconds), or a command that takes that long to read or
// to finish, is not ready: the fault box shows "Printer off-line". While a
// slow printer takes the bytes of a report, a key typed ends the wait, so
// that the report's keyboard check (Ctrl+Esc) runs; the rest follows with
// the next block or at the end of the job. While a command takes no bytes
// or does not finish, the keys are looked at every slice of the wait:
// Ctrl+Esc gives the job up at once, the others are kept for whatever
// reads keys next. Ignore or Ctrl+Esc stops the command: its process group
// gets SIGTERM, and SIGKILL 2 seconds later when it is still there; so does
// a command still running when the program ends, however it ends.
//
// A file that cannot be opened or written (a FIFO that nobody reads, or
// whose reader goes away, included), or a command that cannot start or
// exits non-zero, is a printer fault: the fault box asks the user to retry,
// ignore or abort (which ends the program). After Ignore, a job drops the
// rest of its failing output without asking again.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace reports {

// Starts a job (a run of the report named `report`); what is left of an
// unfinished one (a run cut short by the end of the program) is dropped.
void begin_print_job(std::string_view report = {});
// Prints code page 437 bytes on the current job.
void print_bytes(std::string_view cp437);
// Ends the job: a file is closed, a command or spooler job is sent, a PDF
// file is written.
void end_print_job();

// How long a printer may take no byte (or a command not finish) before it
// is not ready; 10 seconds unless set.
void set_not_ready_time(std::chrono::milliseconds time);

// The bytes the printer receives for code page 437 text.
std::string printer_bytes(std::string_view cp437);

// What the user chose in the fault box (Abort does not return).
enum class FaultChoice { kRetry, kIgnore };
// Shows the printer fault box over the current screen and waits for R, I or
// A (either case; other keys beep). The screen and the last key code are
// restored when the box closes.
FaultChoice printer_fault(bool out_of_paper);

}  // namespace reports
