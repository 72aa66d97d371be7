#include "settings/control_file.h"

#include "settings/numbers.h"
#include "util/console.h"
#include "util/fault.h"
#include "util/text_file.h"

namespace vantrim {
namespace {

// The lines of one control file going into the settings and the password table.
class ControlLines {
 public:
  ControlLines(ControlSettings& settings, PasswordTable& passwordTable)
      : settings_(settings), passwordTable_(passwordTable) {}

  // Everything a run needs is set and the passwords are behind us: the rest is not read.
  bool Complete() const {
    return !settings_.netmailDir.empty() && !settings_.areasFile.empty() &&
           !settings_.sysopName.empty() && !settings_.forwardQueueFile.empty() &&
           settings_.ownNet != 0 && settings_.ownNode != 0 && passwordBlockEnded_;
  }

  void Take(Text line) {
    // Only a "%" in the very first byte makes a comment; an indented one is a keyword.
    if (!line.empty() && line[0] == '%') return;
    TrimBoth(line);
    const std::size_t space = line.find(' ');
    if (space == Text::npos) return;
    Text keyword = line.substr(0, space);
    UpperCaseInPlace(keyword);
    TrimBoth(keyword);
    const Text value = line.substr(space);  // with the space in front
    if (keyword != "PASSWORD" && passwordTable_.count() != 0) passwordBlockEnded_ = true;
    if (keyword == "ADDRESS") {
      const NodeAddress address = ParseNodeAddress(value);
      settings_.ownNet = address.net;
      settings_.ownNode = address.node;
      settings_.ownZone = AddressZone(Trimmed(value));
    } else if (keyword == "NETMAIL") {
      settings_.netmailDir = Trimmed(value);
    } else if (keyword == "AREASFILE") {
      settings_.areasFile = Trimmed(value);
    } else if (keyword == "SYSOP") {
      settings_.sysopName = Trimmed(value);
    } else if (keyword == "FORWARD_QUE") {
      settings_.forwardQueueFile = Trimmed(value);
    } else if (keyword == "PASSWORD") {
      AddPassword(value);
    }
  }

 private:
  // "address password [more words]": the password is the first word after the address.
  void AddPassword(Text value) {
    TrimBoth(value);
    const std::size_t space = value.find(' ');
    if (space == Text::npos) {
      RaiseFault(kFaultBadArgument, {.what = "the PASSWORD line has no password after its address",
                                     .remedy = "write it as PASSWORD net/node password"});
    }
    const Text address = value.substr(0, space);
    Text rest = value.substr(space);
    TrimBoth(rest);
    // The entry is made before its address is read, so a full table faults first.
    passwordTable_.Append(PasswordEntry{rest.substr(0, rest.find(' ')), 0, 0});
    const NodeAddress node = ParseNodeAddress(address);
    PasswordEntry& entry = passwordTable_.at(passwordTable_.count());
    entry.netNumber = node.net;
    entry.nodeNumber = node.node;
    entry.zoneNumber = AddressZone(address);
  }

  ControlSettings& settings_;
  PasswordTable& passwordTable_;
  bool passwordBlockEnded_ = false;
};

}  // namespace

void ReadControlLines(std::string_view content, ControlSettings& settings,
                      PasswordTable& passwordTable) {
  LineReader reader(content);
  ControlLines lines(settings, passwordTable);
  int lineNumber = 0;
  while (!reader.AtEnd() && !lines.Complete()) {
    ++lineNumber;
    WithFaultPlace(std::string(kControlFileName) + " line " + std::to_string(lineNumber),
                   [&] { lines.Take(reader.NextLine()); });
  }
}

bool ReadControlFile(SettingsContext& ctx) {
  ctx.passwordTable.Clear();
  int16_t found = 0;
  ctx.files.FileExists(Text(kControlFileName) + '\0', found);
  if (found == 0) {
    ConsoleWrite(ctx.dos, "Could not find AreaFix.Ctl\r\nExiting...", ConsoleLevel::kFault);
    std::string where = ctx.dos.CurrentDirectory();
    where = where.empty() ? "the working directory" : "the working directory " + where;
    uint8_t attribute = 0;
    const DosError error = ctx.dos.GetAttributes(kControlFileName, attribute);
    const std::string reason = error != kDosOk ? ctx.dos.FailureReason(error) : "not a file";
    ConsoleExplain(ctx.dos, std::string("vantrim: cannot find ") + kControlFileName + " in " +
                                where + " (" + reason +
                                "): run vantrim in the node's directory, or create " +
                                kControlFileName + " there");
    return false;
  }
  ReadControlLines(ReadTextFileBytes(ctx.dos, kControlFileName), ctx.settings, ctx.passwordTable);
  return true;
}

}  // namespace vantrim
