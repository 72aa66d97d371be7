// SPDX-License-Identifier: GPL-2.0-or-later
#include "areas/prune_areas.h"

#include <string>
#include <vector>

#include "areas/area_cleanup.h"
#include "areas/area_paths.h"
#include "areas/areas_backup.h"
#include "areas/areas_commit.h"
#include "areas/areas_context.h"
#include "areas/areas_pass.h"
#include "areas/areas_plan.h"
#include "areas/shared_tags.h"
#include "dos/dos_names.h"
#include "settings/control_file.h"
#include "util/console.h"
#include "util/fault.h"
#include "util/text_file.h"

namespace vantrim {
namespace {

// The new areas file is the areas file's own name with this after it, so that two areas files
// that share a directory never share it.
constexpr char kTemporaryFileSuffix[] = ".vantrim-new";
// What older versions called it, whatever the areas file.
constexpr char kOldTemporaryFileName[] = "VANTRIM.$$$";

// The netmail directory must exist before any area directory goes, or the report and the
// requests would be lost after the areas are.
bool NetmailDirectoryExists(AreasContext& ctx) {
  Text directory = ctx.settings.netmailDir;
  while (DropTrailingSeparator(directory)) continue;  // every separator at the end goes
  return !directory.empty() && LeadsToDirectory(ctx.dos, directory);
}

// The first read: which areas the lines' own fields would drop, and which lines after each of
// them use its directory or name its tag.
class PlanningRead final : public AreasPassVisitor {
 public:
  PlanningRead(DirectoryUsers& users, SharedTags& tags, const AreaLineForm& form)
      : users_(users), tags_(tags), form_(form) {}
  void Kept(const AreaLine& line, const std::string& warning) override {
    NoteForm(line.bytes);
    if (!warning.empty()) ++warnings;
    users_.CheckLine(line);
    tags_.CheckLine(line);
    tags_.NoteLine(line);
  }
  void Dropped(const AreaLine& line, const DroppedArea& area) override {
    NoteForm(line.bytes);
    // Should this line stay after all (its tag stands elsewhere), it uses these directories.
    usedByDrop.push_back(users_.AreasUsedBy(line));
    drops.push_back(area);
    users_.AddArea(area);
    tags_.AddArea(area.areaTag);
  }
  void Warned(const std::string&) override { ++warnings; }
  // The bytes after the end-of-file mark stay in the new file as they are, unread: their tags
  // keep no area. Only the directories they name are kept, as every kept line's are, since a
  // tosser that reads past the mark may use them, and a directory removed is lost. They are
  // split at CR, LF and further marks alike.
  void Tail(std::string_view bytes) override {
    for (const char c : bytes) {
      if (c == '\r' || c == '\n' || c == '\x1a') {
        CheckTailLine();
      } else {
        tailLine_ += c;
      }
    }
  }
  // After the last piece of the tail: its last line, which no line end closes.
  void EndTail() { CheckTailLine(); }

  std::vector<DroppedArea> drops;
  // For each area to drop, the earlier ones whose directories its line uses.
  std::vector<std::vector<std::size_t>> usedByDrop;
  std::size_t warnings = 0;
  // The form of the file: whether a line is a passthrough area, and the first line that
  // begins with a keyword of a tosser's own configuration (its number, 0 for none).
  bool passthroughSeen = false;
  std::size_t tosserLine = 0;
  std::string tosserKeyword;

 private:
  DirectoryUsers& users_;
  SharedTags& tags_;
  const AreaLineForm& form_;
  std::size_t lineNumber_ = 0;
  Text tailLine_;

  void CheckTailLine() {
    users_.CheckLine(form_.Parse(TrimmedView(tailLine_)));
    tailLine_.clear();
  }

  void NoteForm(std::string_view line) {
    ++lineNumber_;
    if (line.starts_with('#')) passthroughSeen = true;
    // A file with a passthrough line is an areas file, whatever else its lines begin with.
    if (tosserLine != 0 || passthroughSeen) return;
    static constexpr std::string_view kTosserKeywords[] = {
        "ECHOAREA", "NETMAILAREA", "LOCALAREA", "BADAREA", "DUPEAREA", "AREA", "EXPORT"};
    const std::string_view word = line.substr(0, line.find_first_of(" \t"));
    for (std::string_view keyword : kTosserKeywords) {
      if (EqualIgnoringCase(word, keyword)) {
        tosserLine = lineNumber_;
        tosserKeyword = word;
      }
    }
  }
};

// The second read, made only when there is something to drop or to warn of: the lines the
// new areas file leaves out are noted, the lines before each dropped area are checked against
// its directory and its tag, and the dropped areas and the warnings are told in the order of
// the file. Each area is decided as its line is met, when every line that could name its tag
// has been seen: one whose tag stands on another line stays, with a warning; the others go,
// each with its cleanup planned once every line that could use its directory is decided: at
// once, unless a later line that would drop an area, but may stay for its tag, uses it too.
class TellingRead final : public AreasPassVisitor {
 public:
  TellingRead(AreasContext& ctx, DirectoryUsers& users, SharedTags& tags, const PlanningRead& plan)
      : ctx_(ctx),
        users_(users),
        tags_(tags),
        drops_(plan.drops),
        usedByDrop_(plan.usedByDrop),
        lastUser_(plan.drops.size(), kNone),
        waiting_(plan.drops.size(), false) {
    // Only a line that may yet stay can protect a directory.
    for (std::size_t later = 0; later < usedByDrop_.size(); ++later) {
      if (!tags_.MayBeShared(later)) continue;
      for (const std::size_t area : usedByDrop_[later]) lastUser_[area] = later;
    }
  }
  void Kept(const AreaLine& line, const std::string& warning) override {
    Keep(line, warning);
    ++lineIndex_;
  }
  void Dropped(const AreaLine& line, const DroppedArea& area) override {
    const std::size_t lineIndex = lineIndex_++;
    if (next_ >= drops_.size() || !SameArea(area, drops_[next_])) {
      changed_ = true;  // the file is not the one the first read planned
      return;
    }
    const std::size_t index = next_++;
    const bool kept = tags_.IsShared(index);
    if (kept) {
      // An unsubscribe for the tag would stop the other line's area too.
      for (const std::size_t earlier : usedByDrop_[index]) users_.SetUser(earlier, line);
      Keep(line, "Keeping " + area.areaTag + ": the tag stands on another line too");
      ctx_.outcome.Fail();
    } else {
      ctx_.droppedAreaTable.Append(area);
      ctx_.pendingAreas.droppedLines.push_back(
          DroppedLine{lineIndex, area.directory, area.areaTag, area.node});
      ctx_.effects->TellChange(ctx_.dos, "Deleting " + area.areaTag + " from " + area.node);
    }
    for (std::size_t earlier = 0; earlier < index; ++earlier) {
      if (waiting_[earlier] && lastUser_[earlier] == index) PlanCleanup(earlier);
    }
    if (kept) return;
    if (lastUser_[index] == kNone) {
      PlanCleanup(index);
    } else {
      waiting_[index] = true;
    }
  }
  void Warned(const std::string& warning) override { ConsoleWarn(ctx_.dos, warning); }
  void Tail(std::string_view) override {}
  bool changed() const { return changed_ || next_ != drops_.size(); }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  static bool SameArea(const DroppedArea& a, const DroppedArea& b) {
    return a.directory == b.directory && a.areaTag == b.areaTag && a.node == b.node;
  }
  void Keep(const AreaLine& line, const std::string& warning) {
    if (!warning.empty()) ConsoleWarn(ctx_.dos, warning);
    users_.CheckLine(line, next_);
    tags_.CheckLine(line, next_);
  }
  void PlanCleanup(std::size_t index) {
    waiting_[index] = false;
    (void)PlanAreaCleanup(ctx_, drops_[index].directory, users_.UserOf(index));
  }

  AreasContext& ctx_;
  DirectoryUsers& users_;
  SharedTags& tags_;
  const std::vector<DroppedArea>& drops_;
  const std::vector<std::vector<std::size_t>>& usedByDrop_;
  std::vector<std::size_t> lastUser_;  // the last later area whose line uses this one's directory
  std::vector<bool> waiting_;          // dropped, its cleanup not planned yet
  std::size_t next_ = 0;               // the next area to decide
  std::size_t lineIndex_ = 0;          // the place of the next line among the lines
  bool changed_ = false;
};

// The second read; false when the file changed since the first.
bool TellDrops(AreasContext& ctx, DirectoryUsers& users, SharedTags& tags,
               const PlanningRead& plan) {
  ctx.pendingAreas.droppedLines.clear();
  LineFileReader reader(ctx.dos, ctx.settings.areasFile);
  TellingRead telling(ctx, users, tags, plan);
  StreamAreasFile(ctx, reader, telling);
  return !telling.changed();
}

// The line on standard error after a "Could not find" notice: the control-file line that is
// missing, or the name that was looked for and why it was not found; `wrongKind` says why where
// the name stands for something of another kind ("not a file").
void ExplainMissing(AreasContext& ctx, const Text& name, std::string_view what,
                    std::string_view keyword, std::string_view wrongKind) {
  const std::string controlFile = ShownControlFileName(ctx.dos);
  const std::string control = " line of " + controlFile;
  if (name.empty()) {
    ConsoleExplain(ctx.dos, "vantrim: " + controlFile + " has no " + std::string(keyword) +
                                " line: add one that names the " + std::string(what));
    return;
  }
  bool unreadable = false;
  const std::string reason = WhyUnusable(ctx.dos, name, wrongKind, unreadable);
  if (unreadable) {
    ExplainUnreadable(ctx.dos, "the " + std::string(what) + " " + ShownName(ctx.dos, name), reason);
    return;
  }
  ConsoleExplain(ctx.dos, "vantrim: cannot find the " + std::string(what) + " " +
                              ShownName(ctx.dos, name) + " (" + reason + "): correct the " +
                              std::string(keyword) + control + ", or create it");
}

}  // namespace

HostPath TemporaryAreasFileName(DosMachine& dos, const HostPath& areasTarget) {
  return BesideWithSuffix(dos, areasTarget, kTemporaryFileSuffix);
}

HostPath OldTemporaryAreasFileName(DosMachine& dos, const HostPath& areasTarget) {
  return dos.Beside(areasTarget, kOldTemporaryFileName);
}

bool PruneAreasFile(AreasContext& ctx) {
  ctx.droppedAreaTable.Clear();
  const Text& areasFile = ctx.settings.areasFile;
  if (ctx.stoppedCleanupUnfinished) {
    ConsoleWarn(ctx.dos, "Not changing areas file " + ShownName(ctx.dos, areasFile) +
                             ": the cleanup that a stopped run left is unfinished");
    return false;
  }
  int16_t found = 0;
  ctx.files.FileExists(areasFile + '\0', found);
  // A device or a pipe opens, but holds no areas file to replace.
  const HostPath& areasTarget = ctx.AreasTarget();
  if (found != 0 && IsDeviceOrPipe(ctx.dos, areasTarget)) found = 0;
  if (found == 0) {
    ConsoleWrite(ctx.dos, "Could not find Areas file " + areasFile + "\r\nExiting...",
                 ConsoleLevel::kFault);
    ExplainMissing(ctx, areasFile, "areas file", "AREASFILE", "not a file");
    return false;
  }
  const Text backupName = BackupNameOf(ctx, areasFile);
  if (IsOwnBackup(ctx, areasFile, backupName)) {
    ConsoleWrite(ctx.dos,
                 EscapeControlBytes("Areas file " + ShownName(ctx.dos, areasFile) +
                                    " would be its own backup " + ShownName(ctx.dos, backupName)) +
                     "\r\nExiting...",
                 ConsoleLevel::kFault);
    ConsoleExplain(ctx.dos, "vantrim: the backup of " + ShownName(ctx.dos, areasFile) +
                                " would replace the areas file itself: give it another "
                                "extension than .BAK in the AREASFILE line of " +
                                ShownControlFileName(ctx.dos));
    return false;
  }
  PendingAreasFile& pending = ctx.pendingAreas;
  pending.backupName = backupName;
  pending.backupPath = BackupPathFor(ctx, backupName);
  pending.newBackupName = NewBackupNameFor(ctx, areasFile);
  CheckCommitPossible(ctx, areasTarget, backupName);

  pending.areasTarget = areasTarget;
  // Where a run writes it: the cleanup keeps its directory, in a dry run too.
  pending.temporaryName = TemporaryAreasFileName(ctx.dos, areasTarget);
  pending.stamp = StampAreasFile(ctx, areasTarget);
  DirectoryUsers users(ctx);
  SharedTags tags;
  PlanningRead plan(users, tags, AreasFileForm(ctx.settings));
  std::size_t joinedLine = 0;
  {
    LineFileReader reader(ctx.dos, areasFile);
    joinedLine = StreamAreasFile(ctx, reader, plan);
    plan.EndTail();
  }
  if (joinedLine != 0) {
    // The tosser reads two lines where the run would read one: the second one's tag and
    // directory would be hidden from every check, so nothing is dropped.
    const std::string shown = ShownName(ctx.dos, areasFile);
    ConsoleWrite(ctx.dos,
                 EscapeControlBytes("Areas file " + shown + " line " + std::to_string(joinedLine) +
                                    " holds an LF without a CR: it reads as two lines joined") +
                     "\r\nExiting...",
                 ConsoleLevel::kFault);
    ConsoleExplain(ctx.dos, "vantrim: areas file " + shown + " line " + std::to_string(joinedLine) +
                                " ends with an LF alone among lines that end with CR LF, so the "
                                "next line would be read as part of it: convert the file with "
                                "unix2dos " +
                                shown + ", or give that line a CR LF end");
    return false;
  }
  if (!plan.passthroughSeen && plan.tosserLine != 0) {
    ConsoleWarn(ctx.dos, "Areas file " + ShownName(ctx.dos, areasFile) +
                             " holds no passthrough (#) line and line " +
                             std::to_string(plan.tosserLine) + " begins with " +
                             plan.tosserKeyword +
                             ": it looks like a tosser's own configuration; name the areas file "
                             "of \"#directory TAG node\" lines in AREASFILE");
    ctx.outcome.Fail();
  }
  if (!plan.drops.empty() && !NetmailDirectoryExists(ctx)) {
    ConsoleWrite(ctx.dos,
                 EscapeControlBytes("Could not find Netmail directory " + ctx.settings.netmailDir) +
                     "\r\nExiting...",
                 ConsoleLevel::kFault);
    ExplainMissing(ctx, ctx.settings.netmailDir, "netmail directory", "NETMAIL", "not a directory");
    return false;
  }
  if (!plan.drops.empty() && !ctx.settings.addressTaken) {
    // Every message would name 0/0 as its sender, and the uplinks could not answer it.
    ConsoleWrite(ctx.dos, "No ADDRESS in AREAFIX.CTL: requests would come from 0/0\r\nExiting...",
                 ConsoleLevel::kFault);
    ExplainMissing(ctx, "", "node's own address", "ADDRESS", "");
    return false;
  }
  if (!plan.drops.empty()) CheckRightsToCommit(ctx);
  if (plan.drops.empty() && plan.warnings == 0) return true;
  if (!TellDrops(ctx, users, tags, plan)) {
    WarnAreasFileChanged(ctx);
    return false;
  }
  // Every area the fields would drop was kept: there is nothing to put in place.
  if (ctx.droppedAreaTable.count() == 0) DiscardAreasFile(ctx);
  return true;
}

}  // namespace vantrim
