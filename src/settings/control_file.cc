// SPDX-License-Identifier: GPL-2.0-or-later
#include "settings/control_file.h"

#include <algorithm>
#include <utility>

#include "settings/numbers.h"
#include "util/console.h"
#include "util/fault.h"
#include "util/text_file.h"

namespace vantrim {
namespace {

enum class Setting { kAddress, kNetmail, kAreasFile, kSysop, kPassword, kForwardQueue };

// One keyword of the control file: what it sets, the text field it fills (null for ADDRESS and
// PASSWORD, which are parsed), how far off a near miss may be spelt, and a further spelling in
// use elsewhere for the same thing. The reader, the near-miss warnings and the early stop all
// read this table.
struct KeywordRow {
  std::string_view name;
  Setting setting;
  Text ControlSettings::*field;
  std::size_t mostEdits;           // letters added, dropped or changed in a misspelling
  std::string_view otherSpelling;  // squeezed as below, "" for none
};

constexpr KeywordRow kKeywords[] = {
    {"ADDRESS", Setting::kAddress, nullptr, 2, ""},
    {"NETMAIL", Setting::kNetmail, &ControlSettings::netmailDir, 2, ""},
    {"AREASFILE", Setting::kAreasFile, &ControlSettings::areasFile, 2, ""},
    {"SYSOP", Setting::kSysop, &ControlSettings::sysopName, 1, ""},
    {"PASSWORD", Setting::kPassword, nullptr, 2, "PASSWD"},
    {"FORWARD_QUE", Setting::kForwardQueue, &ControlSettings::forwardQueueFile, 2, "FWDQUE"},
};

const KeywordRow* FindKeyword(std::string_view word) {
  for (const KeywordRow& row : kKeywords) {
    if (row.name == word) return &row;
  }
  return nullptr;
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

// A word folded to upper case without the marks that join its parts ("_", "-", "."), so that
// FORWARD_QUEUE, FORWARDQUEUE and FORWARD-QUE are all near FORWARD_QUE.
Text Squeezed(std::string_view word) {
  Text squeezed;
  for (const char c : word) {
    if (c != '_' && c != '-' && c != '.') squeezed += c;
  }
  UpperCaseInPlace(squeezed);
  return squeezed;
}

// The known keyword that a word not quite spelt as one stands for, or null for none; with
// `distance`, how far off it is.
const KeywordRow* KeywordLike(std::string_view word, std::size_t* distanceOut = nullptr) {
  const Text squeezed = Squeezed(word);
  const KeywordRow* best = nullptr;
  std::size_t bestDistance = 0;
  for (const KeywordRow& row : kKeywords) {
    std::size_t distance = EditDistance(squeezed, Squeezed(row.name));
    if (!row.otherSpelling.empty()) {
      distance = std::min(distance, EditDistance(squeezed, row.otherSpelling));
    }
    if (distance <= row.mostEdits && (best == nullptr || distance < bestDistance)) {
      best = &row;
      bestDistance = distance;
    }
  }
  if (distanceOut != nullptr) *distanceOut = bestDistance;
  return best;
}

std::string LineName(std::string_view fileName, int lineNumber) {
  return std::string(fileName) + " line " + std::to_string(lineNumber);
}

// A trimmed line that sets nothing but looks meant to set a keyword: which one, the value it
// would have set, and the warning that tells it.
struct NearMiss {
  const KeywordRow* keyword = nullptr;
  Text value;
  std::string warning;
};

// The near miss of a trimmed line that is no keyword line, if any (keyword null otherwise):
// a TAB or a colon after a keyword, a misspelt keyword, or one written as two words.
NearMiss NearMissOf(std::string_view line, std::string_view fileName, int lineNumber) {
  NearMiss miss;
  const std::size_t end = std::min(line.find_first_of(" \t"), line.size());
  std::string_view word = line.substr(0, end);
  // Nothing to set, so nothing is lost; an indented "%" marks a line put aside on purpose.
  if (word.starts_with('%')) return miss;
  const std::size_t colon = word.find(':');
  std::string_view value =
      TrimmedView(colon == std::string_view::npos ? line.substr(end) : line.substr(colon + 1));
  if (colon != std::string_view::npos) word = word.substr(0, colon);
  Text folded(word);
  UpperCaseInPlace(folded);
  std::size_t distance = 0;
  const KeywordRow* keyword = KeywordLike(folded, &distance);
  if ((keyword == nullptr || distance != 0) && colon == std::string_view::npos && !value.empty()) {
    // A keyword split in two at a space, "FORWARD QUE", where the first word alone is no
    // keyword as it stands.
    const std::size_t secondEnd = std::min(value.find_first_of(" \t"), value.size());
    const std::size_t valueStart = line.size() - value.size();  // the line is trimmed
    const std::string_view joined = line.substr(0, valueStart + secondEnd);
    const std::string_view second = value.substr(0, secondEnd);
    if (Squeezed(word).size() >= 2 && Squeezed(second).size() >= 2) {
      std::size_t joinedDistance = 0;
      const KeywordRow* joinedKeyword =
          KeywordLike(Squeezed(std::string(word) + std::string(second)), &joinedDistance);
      if (joinedKeyword != nullptr && (keyword == nullptr || joinedDistance < distance)) {
        keyword = joinedKeyword;
        word = joined;
        folded = Text(joined);
        UpperCaseInPlace(folded);
        value = TrimmedView(value.substr(secondEnd));
      }
    }
  }
  if (keyword == nullptr || value.empty()) return miss;
  const std::string start = LineName(fileName, lineNumber) + " sets nothing: ";
  if (folded != keyword->name) {
    miss.warning =
        start + "is " + std::string(word) + " meant to be " + std::string(keyword->name) + "?";
  } else if (colon != std::string_view::npos) {
    miss.warning = start + "a colon follows " + std::string(keyword->name) + " (a space must)";
  } else if (end < line.size() && line[end] == '\t') {
    miss.warning = start + "a TAB, not a space, follows " + std::string(keyword->name);
  } else {
    return miss;
  }
  miss.keyword = keyword;
  miss.value = Text(value);
  return miss;
}

// The address of a PASSWORD value ("address password ..."), without faulting; false for a
// value whose first word is no node address.
bool PasswordAddress(std::string_view value, PasswordInDoubt& doubt) {
  const std::string_view words = TrimmedView(value);
  const std::string_view address = words.substr(0, words.find_first_of(" \t"));
  if (!IsNodeAddress(address)) return false;
  const NodeAddress node = ParseNodeAddress(address);
  doubt.zone = AddressZone(address);
  doubt.net = node.net;
  doubt.node = node.node;
  return true;
}

// The number of the first line that holds an LF inside it, in a file of CR LF lines; 0 for
// none.
int FirstLineWithLf(std::string_view content) {
  LineReader reader(content);
  if (reader.lineEnd() != LineEnd::kCrLf) return 0;
  int lineNumber = 0;
  while (!reader.AtEnd()) {
    ++lineNumber;
    if (reader.NextLine().find('\n') != Text::npos) return lineNumber;
  }
  return 0;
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
    for (const KeywordRow& row : kKeywords) {
      if (row.field != nullptr && (settings_.*row.field).empty()) return false;
    }
    return settings_.ownNet != 0 && settings_.ownNode != 0 && passwordBlockEnded_;
  }

  void Take(Text line) {
    ++lineNumber_;
    Text keyword;
    Text value;
    if (!SplitKeywordLine(std::move(line), keyword, value)) return;
    if (keyword != "PASSWORD" && passwordTable_.count() != 0) passwordBlockEnded_ = true;
    const KeywordRow* row = FindKeyword(keyword);
    if (row == nullptr) return;
    if (row->field != nullptr) {
      settings_.*row->field = Trimmed(value);
      if (row->setting == Setting::kForwardQueue) queueRead_ = true;
    } else if (row->setting == Setting::kAddress) {
      TakeAddress(value);
    } else {
      AddPassword(value);
    }
  }

  // A line after the early stop. A PASSWORD line there is a loss worth telling, and one that
  // would set another value than the one read leaves the run in doubt about what was meant.
  void PassOver(Text line) {
    ++lineNumber_;
    Text keyword;
    Text value;
    if (!SplitKeywordLine(std::move(line), keyword, value, false)) return;
    const KeywordRow* row = FindKeyword(keyword);
    if (row == nullptr) return;
    if (row->setting == Setting::kPassword) {
      Warn(LineName(fileName_, lineNumber_) +
               " is not read: reading stops once the settings are there and the PASSWORD lines "
               "are behind; move it up to the other PASSWORD lines",
           true);
      NotePasswordInDoubt(value);
      return;
    }
    const std::string_view read =
        row->field != nullptr ? std::string_view(settings_.*row->field) : addressWord_;
    std::string_view unread = TrimmedView(value);
    if (row->setting == Setting::kAddress) unread = unread.substr(0, unread.find_first_of(" \t"));
    if (unread == read || refused_) return;
    refused_ = true;
    const std::string name(row->name);
    if (warnings_ == nullptr) return;
    warnings_->push_back({LineName(fileName_, lineNumber_) + " is not read, but would set " + name +
                              " to " + std::string(unread) + ", not " + std::string(read),
                          true,
                          "vantrim: " + LineName(fileName_, lineNumber_) +
                              " stands after the point where reading stops "
                              "(every setting there and the PASSWORD lines behind): remove the " +
                              name + " line that is not meant, so that one " + name +
                              " line remains"});
  }

  // After the last line: a near miss of FORWARD_QUE, with no FORWARD_QUE line read, names the
  // queue that the sysop most likely meant; it is read as the queue, in doubt.
  void Finish() {
    if (!queueRead_ && !nearMissQueue_.empty()) {
      settings_.forwardQueueFile = nearMissQueue_;
      settings_.queueInDoubtLine = nearMissQueueLine_;
    }
    // A password that a read line gives for the same node leaves nothing in doubt.
    std::erase_if(settings_.passwordsInDoubt, [this](const PasswordInDoubt& doubt) {
      for (int i = 1; i <= passwordTable_.count(); ++i) {
        const PasswordEntry& entry = passwordTable_.at(i);
        if (entry.netNumber == doubt.net && entry.nodeNumber == doubt.node &&
            (entry.zoneNumber == 0 || doubt.zone == 0 || entry.zoneNumber == doubt.zone)) {
          return true;
        }
      }
      return false;
    });
  }

 private:
  // A keyword line's keyword, folded and trimmed, and its value from the space on. False for a
  // comment and a line without a space, which are passed over; a line that looks like a
  // keyword line gone wrong is told first, where `warn` says so, and what it would have set
  // is kept in doubt where that can lose an area: a PASSWORD, a FORWARD_QUE.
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
    if (warn && (space == Text::npos || FindKeyword(keyword) == nullptr)) {
      NearMiss miss = NearMissOf(line, fileName_, lineNumber_);
      if (miss.keyword != nullptr) {
        Warn(std::move(miss.warning), false);
        if (miss.keyword->setting == Setting::kPassword) NotePasswordInDoubt(miss.value);
        if (miss.keyword->setting == Setting::kForwardQueue) {
          nearMissQueue_ = miss.value;
          nearMissQueueLine_ = lineNumber_;
        }
      }
    }
    return space != Text::npos;
  }

  void NotePasswordInDoubt(std::string_view value) {
    PasswordInDoubt doubt;
    doubt.lineNumber = lineNumber_;
    if (PasswordAddress(value, doubt)) settings_.passwordsInDoubt.push_back(doubt);
  }

  // The node's own address: the first word of the value; any further words (a list of the
  // node's other addresses, a remark) are passed over with a warning. A first word that holds
  // a control byte is no address the run can trust: it counts as no ADDRESS at all.
  void TakeAddress(const Text& value) {
    const std::string_view words = TrimmedView(value);
    const std::string_view address = words.substr(0, words.find_first_of(" \t"));
    addressWord_ = Text(address);
    if (std::any_of(address.begin(), address.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; })) {
      Warn(LineName(fileName_, lineNumber_) + ": ADDRESS " + std::string(address) +
               " holds a control byte; taking no address",
           false);
      settings_.ownNet = settings_.ownNode = settings_.ownZone = 0;
      settings_.addressTaken = false;
      return;
    }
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
    if (warnings_ != nullptr) warnings_->push_back({std::move(text), failsRun, {}});
  }

  ControlSettings& settings_;
  PasswordTable& passwordTable_;
  std::vector<ControlFileWarning>* warnings_;
  std::string_view fileName_;
  bool passwordBlockEnded_ = false;
  bool queueRead_ = false;  // a FORWARD_QUE line was read
  bool refused_ = false;    // a line after the early stop ends the run
  Text addressWord_;        // the first word of the ADDRESS line read
  Text nearMissQueue_;      // what the last near miss of FORWARD_QUE names
  int nearMissQueueLine_ = 0;
  int lineNumber_ = 0;
};

}  // namespace

std::string ShownControlFileName(DosMachine& dos) { return ShownName(dos, kControlFileName); }

void ReadControlLines(std::string_view content, ControlSettings& settings,
                      PasswordTable& passwordTable, std::vector<ControlFileWarning>* warnings,
                      std::string_view fileName) {
  content = WithoutByteOrderMark(content);
  // An LF alone inside a file of CR LF lines (a line put in by a Unix tool) joins two lines
  // into one: what the second sets would be lost unseen, so nothing is read.
  if (const int line = FirstLineWithLf(content); line != 0) {
    if (warnings != nullptr) {
      warnings->push_back(
          {LineName(fileName, line) + " holds an LF without a CR: it reads as two lines joined",
           true,
           std::string("vantrim: ") + LineName(fileName, line) +
               " ends with an LF alone among lines that end with CR LF, so the next line would "
               "be read as part of it: convert the file with unix2dos " +
               ShellQuoted(fileName) + ", or give that line a CR LF end"});
    }
    return;
  }
  LineReader reader(content);
  ControlLines lines(settings, passwordTable, warnings, fileName);
  int lineNumber = 0;
  while (!reader.AtEnd() && !lines.Complete()) {
    ++lineNumber;
    WithFaultPlace(LineName(fileName, lineNumber), [&] { lines.Take(reader.NextLine()); });
  }
  while (!reader.AtEnd()) lines.PassOver(reader.NextLine());
  lines.Finish();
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
    bool unreadable = false;
    const std::string reason = WhyUnusable(ctx.dos, kControlFileName, "not a file", unreadable);
    if (unreadable) {
      ExplainUnreadable(ctx.dos, std::string(kControlFileName) + " in " + where, reason);
      return false;
    }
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
    if (!warning.explanation.empty()) {
      // The run cannot tell what the file means: it ends before it changes anything.
      ConsoleWrite(ctx.dos, EscapeControlBytes(warning.text) + "\r\nExiting...",
                   ConsoleLevel::kFault);
      ConsoleExplain(ctx.dos, warning.explanation);
      return false;
    }
    ConsoleWarn(ctx.dos, warning.text);
    if (warning.failsRun) ctx.outcome.Fail();
  }
  if (ctx.settings.queueInDoubtLine != 0) {
    ConsoleWarn(ctx.dos,
                "Reading " + ShownName(ctx.dos, ctx.settings.forwardQueueFile) +
                    " as the forward queue, for " +
                    LineName(ShownControlFileName(ctx.dos), ctx.settings.queueInDoubtLine) +
                    ": its areas stay; write the keyword FORWARD_QUE there");
    ctx.outcome.Fail();
  }
  return true;
}

}  // namespace vantrim
