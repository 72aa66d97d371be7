// SPDX-License-Identifier: GPL-2.0-or-later
#include "settings/control_file.h"

#include <algorithm>
#include <array>
#include <utility>

#include "settings/numbers.h"
#include "util/console.h"
#include "util/fault.h"
#include "util/text_file.h"

namespace vantrim {
namespace {

constexpr std::array<std::string_view, 6> kKeywords = {"ADDRESS", "NETMAIL",  "AREASFILE",
                                                       "SYSOP",   "PASSWORD", "FORWARD_QUE"};

bool IsKeyword(std::string_view word) {
  return std::find(kKeywords.begin(), kKeywords.end(), word) != kKeywords.end();
}

// The fewest letters to add, drop or change to turn one word into the other.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The known keyword that a word not quite spelt as one stands for, or "" for none.
std::string_view KeywordLike(std::string_view word) {
  std::string_view best;
  std::size_t bestDistance = 0;
  for (std::string_view keyword : kKeywords) {
    const std::size_t most = keyword == "SYSOP" ? 1 : 2;
    const std::size_t distance = EditDistance(word, keyword);
    if (distance <= most && (best.empty() || distance < bestDistance)) {
      best = keyword;
      bestDistance = distance;
    }
  }
  return best;
}

std::string LineName(std::string_view fileName, int lineNumber) {
  return std::string(fileName) + " line " + std::to_string(lineNumber);
}

// The warning for a trimmed line that sets nothing but looks meant to set a keyword, or "".
std::string NearMissWarning(std::string_view line, std::string_view fileName, int lineNumber) {
  const std::size_t end = std::min(line.find_first_of(" \t"), line.size());
  std::string_view word = line.substr(0, end);
  const std::size_t colon = word.find(':');
  const std::string_view value =
      TrimmedView(colon == std::string_view::npos ? line.substr(end) : line.substr(colon + 1));
  // Nothing to set, so nothing is lost; an indented "%" marks a line put aside on purpose.
  if (value.empty() || word.starts_with('%')) return "";
  if (colon != std::string_view::npos) word = word.substr(0, colon);
  Text folded(word);
  UpperCaseInPlace(folded);
  const std::string_view keyword = KeywordLike(folded);
  if (keyword.empty()) return "";
  const std::string start = LineName(fileName, lineNumber) + " sets nothing: ";
  if (folded != keyword)
    return start + "is " + std::string(word) + " meant to be " + std::string(keyword) + "?";
  if (colon != std::string_view::npos) {
    return start + "a colon follows " + std::string(keyword) + " (a space must)";
  }
  if (end < line.size()) return start + "a TAB, not a space, follows " + std::string(keyword);
  return "";
}

// The lines of one control file going into the settings and the password table.
class ControlLines {
 public:
  ControlLines(ControlSettings& settings, PasswordTable& passwordTable,
               std::vector<ControlFileWarning>* warnings, std::string_view fileName)
      : settings_(settings),
        passwordTable_(passwordTable),
        warnings_(warnings),
        fileName_(fileName) {}

  // Everything a run needs is set and the passwords are behind us: the rest is not read.
  bool Complete() const {
    return !settings_.netmailDir.empty() && !settings_.areasFile.empty() &&
           !settings_.sysopName.empty() && !settings_.forwardQueueFile.empty() &&
           settings_.ownNet != 0 && settings_.ownNode != 0 && passwordBlockEnded_;
  }

  void Take(Text line) {
    ++lineNumber_;
    Text keyword;
    Text value;
    if (!SplitKeywordLine(std::move(line), keyword, value)) return;
    if (keyword != "PASSWORD" && passwordTable_.count() != 0) passwordBlockEnded_ = true;
    if (keyword == "ADDRESS") {
      TakeAddress(value);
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

  // A line after the early stop: only a PASSWORD line there is a loss worth telling.
  void PassOver(Text line) {
    ++lineNumber_;
    Text keyword;
    Text value;
    if (SplitKeywordLine(std::move(line), keyword, value, false) && keyword == "PASSWORD") {
      Warn(LineName(fileName_, lineNumber_) +
               " is not read: reading stops once the settings are there and the PASSWORD lines "
               "are behind; move it up to the other PASSWORD lines",
           true);
    }
  }

 private:
  // A keyword line's keyword, folded and trimmed, and its value from the space on. False for a
  // comment and a line without a space, which are passed over; a line that looks like a
  // keyword line gone wrong is told first, where `warn` says so.
  bool SplitKeywordLine(Text line, Text& keyword, Text& value, bool warn = true) {
    // Only a "%" in the very first byte makes a comment; an indented one is a keyword.
    if (!line.empty() && line[0] == '%') return false;
    TrimBoth(line);
    const std::size_t space = line.find(' ');
    if (space != Text::npos) {
      keyword = line.substr(0, space);
      UpperCaseInPlace(keyword);
      TrimBoth(keyword);
      value = line.substr(space);  // with the space in front
    }
    if (warn && (space == Text::npos || !IsKeyword(keyword))) {
      if (std::string warning = NearMissWarning(line, fileName_, lineNumber_); !warning.empty()) {
        Warn(std::move(warning), false);
      }
    }
    return space != Text::npos;
  }

  // The node's own address: the first word of the value; any further words (a list of the
  // node's other addresses, a remark) are passed over with a warning.
  void TakeAddress(const Text& value) {
    const std::string_view words = TrimmedView(value);
    const std::string_view address = words.substr(0, words.find_first_of(" \t"));
    if (address.size() < words.size()) {
      Warn(LineName(fileName_, lineNumber_) + ": ADDRESS holds more than one word; taking " +
               std::string(address),
           false);
    }
    const NodeAddress own = ParseNodeAddress(address);
    settings_.ownNet = own.net;
    settings_.ownNode = own.node;
    settings_.ownZone = AddressZone(address);
    settings_.addressTaken = true;
  }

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

  void Warn(std::string text, bool failsRun) {
    if (warnings_ != nullptr) warnings_->push_back({std::move(text), failsRun});
  }

  ControlSettings& settings_;
  PasswordTable& passwordTable_;
  std::vector<ControlFileWarning>* warnings_;
  std::string_view fileName_;
  bool passwordBlockEnded_ = false;
  int lineNumber_ = 0;
};

}  // namespace

std::string ShownControlFileName(DosMachine& dos) { return ShownName(dos, kControlFileName); }

void ReadControlLines(std::string_view content, ControlSettings& settings,
                      PasswordTable& passwordTable, std::vector<ControlFileWarning>* warnings,
                      std::string_view fileName) {
  LineReader reader(WithoutByteOrderMark(content));
  ControlLines lines(settings, passwordTable, warnings, fileName);
  int lineNumber = 0;
  while (!reader.AtEnd() && !lines.Complete()) {
    ++lineNumber;
    WithFaultPlace(LineName(fileName, lineNumber), [&] { lines.Take(reader.NextLine()); });
  }
  while (!reader.AtEnd()) lines.PassOver(reader.NextLine());
}

bool ReadControlFile(SettingsContext& ctx) {
  ctx.passwordTable.Clear();
  int16_t found = 0;
  ctx.files.FileExists(Text(kControlFileName) + '\0', found);
  // A device or a pipe of that name holds no control file and might never end.
  if (found != 0 && IsDeviceOrPipe(ctx.dos, kControlFileName)) found = 0;
  if (found == 0) {
    ConsoleWrite(ctx.dos, "Could not find AreaFix.Ctl\r\nExiting...", ConsoleLevel::kFault);
    std::string where = ctx.dos.CurrentDirectory();
    where = where.empty() ? "the working directory" : "the working directory " + where;
    uint8_t attribute = 0;
    const DosError error = ctx.dos.GetAttributes(kControlFileName, attribute);
    const std::string reason = error != kDosOk                  ? ctx.dos.FailureReason(error)
                               : (attribute & kAttrSystem) != 0 ? "a device or pipe, not a file"
                                                                : "not a file";
    ConsoleExplain(ctx.dos, std::string("vantrim: cannot find ") + kControlFileName + " in " +
                                where + " (" + reason +
                                "): run vantrim in the node's directory, or create " +
                                kControlFileName + " there");
    return false;
  }
  std::vector<ControlFileWarning> warnings;
  ReadControlLines(ReadTextFileBytes(ctx.dos, kControlFileName), ctx.settings, ctx.passwordTable,
                   &warnings, ShownControlFileName(ctx.dos));
  for (const ControlFileWarning& warning : warnings) {
    ConsoleWarn(ctx.dos, warning.text);
    if (warning.failsRun) ctx.runFailed = true;
  }
  return true;
}

}  // namespace vantrim
