// vantrim: run in a FidoNet node's working directory, it drops every passthrough area that only
// its feeding node still links, and writes the netmail that reports and unsubscribes them.
#include <cstdio>
#include <memory>
#include <string_view>

#include "dos/dos_machine.h"
#include "dos/host.h"
#include "dos/read_only_host.h"
#include "run/run.h"

namespace {

constexpr char kUsage[] =
    "Usage: vantrim [--dry-run | --help | --version]\n"
    "\n"
    "Run in the node's working directory, vantrim reads AREAFIX.CTL there, drops from the\n"
    "areas file every passthrough area that only its feeding node still links (unless the\n"
    "area waits in the forward queue), keeps the old areas file under a .BAK name, deletes\n"
    "each dropped area's directory, and writes netmail: a report to the sysop and one\n"
    "AreaFix unsubscribe request per feeding node.\n"
    "\n"
    "  -n, --dry-run    show what a run would do, and change nothing\n"
    "  -h, --help, /?   show this text and exit\n"
    "  --version        show the version and exit\n"
    "\n"
    "Exit status: 0 after a run that did its job, 1 when it could not, 2 for a bad argument.\n";

// A run that may look at the node but not change it. Every change it tries is refused by the
// host; one that was tried at all is a fault of the program, told on standard error.
int DryRun() {
  vantrim::ReadOnlyHost host(vantrim::MakeNativeHost());
  vantrim::DosMachine dos(host);
  const int status = vantrim::Run(dos, vantrim::RunOptions{.dryRun = true});
  if (host.refusedCount() == 0) return status;
  std::fprintf(stderr, "\nvantrim: the dry run tried to change the disk %zu times (first: %s)\n",
               host.refusedCount(), host.firstRefused().c_str());
  return vantrim::kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fputs("vantrim: too many arguments\nTry 'vantrim --help'.\n", stderr);
    return vantrim::kExitUsage;
  }
  if (argc == 2) {
    const std::string_view argument = argv[1];
    if (argument == "--help" || argument == "-h" || argument == "/?") {
      std::fputs(kUsage, stdout);
      return vantrim::kExitSuccess;
    }
    if (argument == "--dry-run" || argument == "-n") return DryRun();
    if (argument == "--version") {
      std::printf("Vantrim %s\n", vantrim::kVersionString);
      return vantrim::kExitSuccess;
    }
    std::fprintf(stderr, "vantrim: unknown argument '%s'\nTry 'vantrim --help'.\n", argv[1]);
    return vantrim::kExitUsage;
  }
  std::unique_ptr<vantrim::Host> host = vantrim::MakeNativeHost();
  vantrim::DosMachine dos(*host);
  return vantrim::Run(dos);
}
