// What every host shares: the plain forms of the calls that a host may do faster.
#include "dos/host.h"

namespace vantrim {

DosError Host::ListTypes(const std::string& directory, std::vector<HostEntry>& entries) {
  const DosError error = List(directory, entries);
  for (HostEntry& entry : entries) {
    HostEntry typeOnly;
    typeOnly.name = std::move(entry.name);
    typeOnly.isDirectory = entry.isDirectory;
    typeOnly.isSpecial = entry.isSpecial;
    typeOnly.isSymbolicLink = entry.isSymbolicLink;
    typeOnly.isHidden = entry.isHidden;
    typeOnly.isSystem = entry.isSystem;
    entry = std::move(typeOnly);
  }
  return error;
}

}  // namespace vantrim
