// SPDX-License-Identifier: GPL-2.0-or-later
// vantrim: run in a FidoNet node's working directory, it drops every passthrough area that only
// its feeding node still links, and writes the netmail that reports and unsubscribes them.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/dos_machine.h"
#include "dos/host.h"
#include "dos/read_only_host.h"
#include "run/run.h"
#include "util/console.h"

namespace {

constexpr char kUsage[] =
    "Usage: vantrim [-C DIR] [--dry-run] [--quiet] [--log FILE] | --help | --version\n"
    "\n"
    "Run in the node's working directory, vantrim reads AREAFIX.CTL there, drops from the\n"
    "areas file every passthrough area that only its feeding node still links (unless the\n"
    "area waits in the forward queue), keeps the old areas file under a .BAK name, deletes\n"
    "each dropped area's directory, and writes netmail: a report to the sysop and one\n"
    "AreaFix unsubscribe request per feeding node.\n"
    "\n"
    "  -C, --directory DIR  work in the node directory DIR, as if started there (a\n"
    "                       relative --log FILE too is taken there)\n"
    "  -n, --dry-run        show what a run would do, and change nothing\n"
    "  -q, --quiet          show nothing when the run changes nothing and warns of\n"
    "                       nothing (for cron); errors still go to standard error\n"
    "  -l, --log FILE       append each line shown to FILE, dated, as a tosser logs\n"
    "  -h, --help, /?       show this text and exit\n"
    "  --version            show the version and exit\n"
    "\n"
    "Exit status: 0 after a run that did its job, 1 when it could not, 2 for a bad argument.\n"
    "The manual page vantrim(1) (\"man vantrim\") is the whole reference.\n";

int UsageError(const std::string& what) {
  std::fprintf(stderr, "vantrim: %s\nTry 'vantrim --help'.\n", what.c_str());
  return vantrim::kExitUsage;
}

// A run that may look at the node but not change it. Every change it tries is refused by the
// host; one that was tried at all is a fault of the program, told on standard error. The log,
// the one file a dry run writes, is the one file the host lets through.
int DryRun(std::unique_ptr<vantrim::Host> native, vantrim::RunOptions options) {
  vantrim::ReadOnlyHost host(std::move(native));
  if (!options.logFile.empty()) host.AllowAppendTo(vantrim::HostPath(options.logFile));
  vantrim::DosMachine dos(host);
  const int status = vantrim::Run(dos, options);
  if (host.refusedCount() == 0) return status;
  std::fprintf(stderr, "\nvantrim: the dry run tried to change the disk %zu times (first: %s)\n",
               host.refusedCount(), host.firstRefused().c_str());
  return vantrim::kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2) {
    const std::string_view argument = argv[1];
    if (argument == "--help" || argument == "-h" || argument == "/?") {
      std::fputs(kUsage, stdout);
      return vantrim::kExitSuccess;
    }
    if (argument == "--version") {
      std::printf("Vantrim %s\n", vantrim::kVersionString);
      return vantrim::kExitSuccess;
    }
  }
  vantrim::RunOptions options;
  bool logGiven = false;
  // Entered in the order given, each from the one before, as make -C does.
  std::vector<std::string> directories;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--dry-run" || argument == "-n") {
      if (options.dryRun) return UsageError("--dry-run given twice");
      options.dryRun = true;
    } else if (argument == "--quiet" || argument == "-q") {
      if (options.quiet) return UsageError("--quiet given twice");
      options.quiet = true;
    } else if (argument == "--directory" || argument == "-C" ||
               argument.starts_with("--directory=") || argument.starts_with("-C")) {
      std::string directory;
      if (argument.starts_with("--directory=")) {
        directory = argument.substr(12);
      } else if (argument.size() > 2 && argument[1] == 'C') {
        directory = argument.substr(2);  // -CDIR
      } else if (i + 1 < argc) {
        directory = argv[++i];
      }
      if (directory.empty()) return UsageError("--directory needs a directory name");
      directories.push_back(std::move(directory));
    } else if (argument == "--log" || argument == "-l" || argument.starts_with("--log=")) {
      if (logGiven) return UsageError("--log given twice");
      logGiven = true;
      if (argument.starts_with("--log=")) {
        options.logFile = argument.substr(6);
      } else if (i + 1 < argc) {
        options.logFile = argv[++i];
      }
      if (options.logFile.empty()) return UsageError("--log needs a file name");
    } else {
      return UsageError("unknown argument '" + std::string(argument) + "'");
    }
  }
  std::unique_ptr<vantrim::Host> host = vantrim::MakeNativeHost();
  for (const std::string& directory : directories) {
    // Before anything is opened, so that nothing is touched outside it (a relative --log
    // FILE too is taken there).
    if (const vantrim::DosError error = host->ChangeDirectory(vantrim::HostPath(directory));
        error != vantrim::kDosOk) {
      const std::string line = "vantrim: cannot enter the directory " + directory + " (" +
                               host->FailureReason(error) + "): nothing was done";
      std::fprintf(stderr, "%s\n", vantrim::EscapeControlBytes(line).c_str());
      return vantrim::kExitUsage;
    }
  }
  if (options.dryRun) return DryRun(std::move(host), options);
  vantrim::DosMachine dos(*host);
  return vantrim::Run(dos, options);
}
