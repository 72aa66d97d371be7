// SPDX-License-Identifier: GPL-2.0-or-later
#include "netmail/message_store.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "dos/dos_names.h"
#include "netmail/netmail_context.h"
#include "settings/numbers.h"
#include "util/console.h"
#include "util/fault.h"
#include "util/fnv1a.h"

namespace vantrim {
namespace {

// How many temporary names one run may take (the index of the name), and how many taken
// message numbers in a row a message skips before it gives up.
constexpr int kTemporaryNameCount = 1000;
constexpr int kNumberAttempts = 1000;

constexpr std::string_view kTemporaryPrefix = "VT-";
constexpr std::string_view kTemporarySuffix = ".TMP";
constexpr std::size_t kTagDigits = 16;
constexpr std::size_t kIndexDigits = 3;
constexpr std::size_t kTemporaryNameLength = kTemporaryPrefix.size() + kTagDigits + 1 + kTagDigits +
                                             1 + kIndexDigits + kTemporarySuffix.size();

// `name` inside the netmail directory, joined with the separator the directory already uses
// ("\" unless it is written with "/"), and without a second one when it ends in one. A bare
// drive ("C:") stands for the working directory and takes the name without a separator, since
// "C:\" would be the root.
Text InNetmailDirectory(std::string_view directory, std::string_view name) {
  Text joined(directory);
  if (joined.empty()) return Text(name);
  if (!IsDosSeparator(joined.back()) && !StripDrive(joined).empty()) {
    const std::size_t last = joined.find_last_of("\\/");
    joined += last != Text::npos ? joined[last] : '\\';
  }
  joined += name;
  return joined;
}

// FNV-1a over the bytes of the values, never 0 (which stands for unknown).
uint64_t Fingerprint(std::initializer_list<uint64_t> values) {
  Fnv1a hash;
  for (uint64_t value : values) hash.AddLittleEndian(value);
  return hash.value() == 0 ? 1 : hash.value();
}

Text Hexadecimal(uint64_t value, std::size_t digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  Text text(digits, '0');
  for (std::size_t place = digits; place-- > 0; value >>= 4) text[place] = kDigits[value & 0xF];
  return text;
}

bool ReadHexadecimal(std::string_view text, uint64_t& value) {
  value = 0;
  for (char c : text) {
    const char upper = AsciiUpper(c);
    if (upper >= '0' && upper <= '9') {
      value = value << 4 | static_cast<uint64_t>(upper - '0');
    } else if (upper >= 'A' && upper <= 'F') {
      value = value << 4 | static_cast<uint64_t>(upper - 'A' + 10);
    } else {
      return false;
    }
  }
  return true;
}

// Why a message could not be written, as the console line tells it.
Text ReasonFor(DosError error) {
  switch (error) {
    case kDosFileNotFound:
    case kDosPathNotFound:
      return "directory not found";
    case kDosTooManyOpenFiles:
      return "too many open files";
    case kDosAccessDenied:
      return "access denied";
    case kDosWriteProtected:
      return "disk write-protected";
    case kDosDriveNotReady:
      return "drive not ready";
    case kDosDiskFull:
      return "disk full";
    case kDosFileExists:
      return "no free name";
    default:
      return "DOS error " + std::to_string(error);
  }
}

// The tag of this run's temporary messages, found when its first message is created: by then
// the new areas file is complete under its temporary name.
const TemporaryMessageTag& RunTag(NetmailContext& ctx) {
  if (ctx.temporaryTag.node == 0) {
    ctx.temporaryTag.node = NodeTag(ctx.dos.host(), "");
    const HostPath& areasFile = ctx.pendingAreas.temporaryName;
    ctx.temporaryTag.areasFile = areasFile.empty() ? 0 : AreasFileTag(ctx.dos, areasFile);
  }
  return ctx.temporaryTag;
}

// Gives up on the open message: nothing of it stays on disk, the console names it, and the
// run will end with a failure status. Later writes to it do nothing.
void FailMessage(NetmailContext& ctx, DosError error) {
  OpenMessage& message = ctx.openMessage;
  (void)message.file.Close();
  if (!message.temporaryName.empty()) {
    (void)ctx.dos.DeleteFile(message.temporaryName);
    message.temporaryName.clear();
  }
  ConsoleWarn(ctx.dos, "Could not write message " +
                           ShownName(ctx.dos, OwnMessageFileName(ctx, message.number)) + " (" +
                           ReasonFor(error) + ")");
  ctx.outcome.Fail();
}

// A new file under the first free temporary name, created exclusively.
DosError CreateTemporaryFile(NetmailContext& ctx) {
  OpenMessage& message = ctx.openMessage;
  const bool caseSensitive = ctx.dos.NamesAreCaseSensitive();
  const TemporaryMessageTag& tag = RunTag(ctx);
  for (int index = 0; index < kTemporaryNameCount; ++index) {
    Text name = InNetmailDirectory(ctx.settings.netmailDir,
                                   TemporaryMessageName(tag, index, caseSensitive));
    DosFile file(ctx.dos);
    DosError error = file.CreateNew(name, 0);
    // A name that is taken, also by a read-only file (which refuses with access denied), passes
    // to the next one.
    uint8_t attribute = 0;
    if (error == kDosFileExists ||
        (error == kDosAccessDenied && ctx.dos.GetAttributes(name, attribute) == kDosOk)) {
      continue;
    }
    if (error == kDosOk) {
      message.file = std::move(file);
      message.temporaryName = name;
    }
    return error;
  }
  return kDosFileExists;
}

// Gives a complete, closed temporary file the first free number from `next` on, with a
// rename that never replaces, so an existing message is never written over; a number taken
// meanwhile passes to the next. Gives the error that stopped it, kDosOk once the message has
// its number; `next` is then the number after it.
DosError PutMessageInPlace(NetmailContext& ctx, WrittenMessage& message, int64_t& next) {
  for (int attempt = 0; attempt < kNumberAttempts; ++attempt) {
    message.number = next++;
    const Text finalName = OwnMessageFileName(ctx, message.number);
    const DosError error = ctx.dos.RenameFile(message.temporaryName, finalName);
    if (error == kDosOk) {
      ctx.messagesNamed.push_back(finalName);
      return kDosOk;
    }
    --next;  // still free for the next message when this one fails for another reason
    if (error != kDosFileExists) return error;
    ++next;
  }
  return kDosFileExists;
}

// Whether a temporary message file holds a whole message: a header, text, and the final NUL.
bool IsCompleteMessage(DosMachine& dos, std::string_view name) {
  DosFile file(dos);
  if (file.Open(name, 0) != kDosOk) return false;
  int64_t size = 0;
  uint8_t last = 0xFF;
  std::size_t done = 0;
  return file.Seek(kSeekFromEnd, 0, size) == kDosOk &&
         size > static_cast<int64_t>(kMessageHeaderSize) &&
         file.Seek(kSeekFromEnd, -1, size) == kDosOk && file.Read(&last, 1, done) == kDosOk &&
         done == 1 && last == 0;
}

// The identities of the numbered messages of the netmail directory, listed once and only
// when a leftover has a second name somewhere.
class NumberedMessages {
 public:
  explicit NumberedMessages(NetmailContext& ctx) : ctx_(ctx) {}

  // Whether the leftover `name` is also a numbered message of its own netmail directory: how a
  // numbering stopped between the two steps of a rename that the file system could not make in
  // one leaves a message. A second name anywhere else (a snapshot of the node made with hard
  // links) makes no message numbered.
  bool Has(std::string_view name) {
    HostEntry entry;
    const HostPath path = ctx_.dos.ToHostPath(name);
    if (ctx_.dos.host().Stat(path, entry) != kDosOk || entry.linkCount <= 1) return false;
    HostFileId id;
    if (ctx_.dos.host().Identify(path, id) != kDosOk) return false;
    if (!listed_) List();
    return std::any_of(ids_.begin(), ids_.end(),
                       [&id](const HostFileId& numbered) { return numbered.SameFileEver(id); });
  }

 private:
  void List() {
    listed_ = true;
    std::vector<Text> names;
    const DosError listed = ctx_.dos.ForEachFoundName(
        InNetmailDirectory(ctx_.settings.netmailDir, "*.MSG"), kAttrHidden | kAttrSystem,
        [&names](const std::string& found) { names.push_back(found); });
    // Without the whole listing a leftover could be numbered a second time.
    if (listed != kDosOk && listed != kDosNoMoreFiles) {
      RaiseIfFailed(ctx_.dos, FileOperation::kRead, listed, ctx_.settings.netmailDir);
    }
    for (const Text& found : names) {
      HostFileId id;
      if (ctx_.dos.host().Identify(
              ctx_.dos.ToHostPath(InNetmailDirectory(ctx_.settings.netmailDir, found)), id) ==
          kDosOk) {
        ids_.push_back(id);
      }
    }
  }

  NetmailContext& ctx_;
  bool listed_ = false;
  std::vector<HostFileId> ids_;
};

// The identity of an areas file as a tag, with the birth time where there is one: the same
// number on a new file system, given again in the same order, makes another tag.
uint64_t TagOf(const HostFileId& id) {
  return Fingerprint({id.volume, id.file, static_cast<uint64_t>(id.birthTime),
                      static_cast<uint64_t>(static_cast<uint32_t>(id.birthNanoseconds))});
}

// The tag that older versions gave the same file: its number alone. A leftover of theirs that
// is owed is still numbered.
uint64_t NumberOnlyTagOf(const HostFileId& id) { return Fingerprint({id.volume, id.file}); }

// The identity of the areas file `path`, false when it cannot be told.
bool IdentifyAreasFile(DosMachine& dos, const HostPath& path, HostFileId& id) {
  HostEntry entry;
  return dos.host().Identify(path, id) == kDosOk && dos.host().Stat(path, entry) == kDosOk &&
         !entry.isDirectory && !entry.isSymbolicLink;
}

// What becomes of a leftover temporary message.
enum class Leftover { kNumber, kRemove, kRemoveSecondName };

// Removes a leftover that is not owed; gives the name of one that could not be removed, with
// its error, in `failed` (the first such).
void RemoveLeftover(NetmailContext& ctx, const Text& name, std::string_view why,
                    std::pair<Text, DosError>& failed) {
  const DosError error = ctx.effects->RemoveLeftover(ctx.dos, name, why).error;
  if (error != kDosOk && error != kDosFileNotFound && failed.second == kDosOk) {
    failed = {name, error};
  }
}

}  // namespace

Text TemporaryMessageName(const TemporaryMessageTag& tag, int index, bool namesAreCaseSensitive) {
  Text digits = std::to_string(index);
  Text name = Text(kTemporaryPrefix) + Hexadecimal(tag.node, kTagDigits) + "-" +
              Hexadecimal(tag.areasFile, kTagDigits) + "-" +
              Text(kIndexDigits - std::min(digits.size(), kIndexDigits), '0') + digits +
              Text(kTemporarySuffix);
  if (namesAreCaseSensitive) LowerCaseInPlace(name);
  return name;
}

bool ParseTemporaryMessageName(std::string_view name, TemporaryMessageTag& tag) {
  if (name.size() != kTemporaryNameLength) return false;
  const std::string upper = AsciiUpperCase(name);
  const std::string_view view = upper;
  std::size_t at = kTemporaryPrefix.size();
  uint64_t index = 0;
  TemporaryMessageTag read;
  if (!view.starts_with(kTemporaryPrefix) || !view.ends_with(kTemporarySuffix) ||
      !ReadHexadecimal(view.substr(at, kTagDigits), read.node) || view[at + kTagDigits] != '-') {
    return false;
  }
  at += kTagDigits + 1;
  if (!ReadHexadecimal(view.substr(at, kTagDigits), read.areasFile) ||
      view[at + kTagDigits] != '-') {
    return false;
  }
  at += kTagDigits + 1;
  const std::string_view digits = view.substr(at, kIndexDigits);
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
      !ReadHexadecimal(digits, index)) {
    return false;
  }
  tag = read;
  return true;
}

// The node is its working directory: two nodes that share a netmail directory never share it.
uint64_t NodeTag(Host& host, const std::string& directory) {
  HostFileId id;
  if (host.Identify(HostPath(directory), id) != kDosOk) return 0;
  return Fingerprint({id.volume, id.file});
}

uint64_t AreasFileTag(DosMachine& dos, std::string_view name) {
  return AreasFileTag(dos, dos.ResolveLinks(name));
}

uint64_t AreasFileTag(DosMachine& dos, const HostPath& path) {
  HostFileId id;
  return IdentifyAreasFile(dos, path, id) ? TagOf(id) : 0;
}

Text MessageFileName(std::string_view netmailDir, int64_t number, bool namesAreCaseSensitive) {
  return InNetmailDirectory(netmailDir,
                            std::to_string(number) + (namesAreCaseSensitive ? ".msg" : ".MSG"));
}

Text OwnMessageFileName(const NetmailContext& ctx, int64_t number) {
  return MessageFileName(ctx.settings.netmailDir, number, ctx.dos.NamesAreCaseSensitive());
}

void ScanMessageNumbers(NetmailContext& ctx) {
  // 1.MSG stays free in a directory without messages: tossers keep their high-water mark there,
  // write over it on their next scan and never send it. An existing 1.MSG counts as any other.
  int64_t greatest = 1;
  const Text pattern = InNetmailDirectory(ctx.settings.netmailDir, "*.MSG");
  // Only the greatest number counts, so the names are taken in the order the directory lists
  // them. The whole name, not the 12 bytes of a DOS name: numbering goes on past eight digits,
  // and a cut number would send new messages below the ones already there.
  const DosError result =
      ctx.dos.ForEachFoundName(pattern, 0, [&greatest](const std::string& name) {
        const int64_t number = ParseWholeNumber(std::string_view(name).substr(0, name.find('.')));
        if (number > greatest) greatest = number;
      });
  if (result != kDosOk && result != kDosNoMoreFiles) {
    // Numbering from 2 still never writes over a message (a taken number is skipped), but the
    // new ones may stand below the old, so the sysop hears of it.
    ConsoleWarn(ctx.dos, "Could not list netmail directory " +
                             ShownName(ctx.dos, ctx.settings.netmailDir) + " (" +
                             ReasonFor(result) + "): numbering from 2");
    ctx.outcome.Fail();
  }
  // A dry run has left the messages of a stopped run unnumbered that a run numbers first.
  ctx.nextMessageNumber = greatest + 1 + ctx.messagesOwedBeforePlan;
}

void CreateMessageFile(NetmailContext& ctx) {
  const DosError error = CreateTemporaryFile(ctx);
  if (error != kDosOk) return FailMessage(ctx, error);
}

void WriteToMessage(NetmailContext& ctx, const uint8_t* bytes, std::size_t count) {
  OpenMessage& message = ctx.openMessage;
  if (!message.file.isOpen()) return;
  std::size_t done = 0;
  DosError error = message.file.Write(bytes, count, done);
  if (error == kDosOk && done < count) error = kDosDiskFull;
  if (error != kDosOk) FailMessage(ctx, error);
}

void WriteToMessage(NetmailContext& ctx, std::string_view bytes) {
  WriteToMessage(ctx, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void FinishMessageFile(NetmailContext& ctx) {
  OpenMessage& message = ctx.openMessage;
  if (message.file.isOpen()) {
    const DosError committed = message.file.Commit();
    if (committed != kDosOk) FailMessage(ctx, committed);
  }
  if (!message.file.isOpen()) return;
  const DosError closed = message.file.Close();
  if (closed != kDosOk) return FailMessage(ctx, closed);
  ctx.writtenMessages.push_back(WrittenMessage{message.temporaryName, message.number});
  message.temporaryName.clear();
}

void PutMessagesInPlace(NetmailContext& ctx) {
  if (ctx.writtenMessages.empty()) return;
  // In the order they were written, on from the number the first one was meant to get.
  int64_t next = ctx.writtenMessages.front().number;
  for (WrittenMessage& message : ctx.writtenMessages) {
    const DosError error = PutMessageInPlace(ctx, message, next);
    if (error == kDosOk) continue;
    ConsoleWarn(ctx.dos, "Could not number message " + ShownName(ctx.dos, message.temporaryName) +
                             " (" + ReasonFor(error) + "); the next run numbers it");
    ctx.outcome.Fail();
  }
  if (next > ctx.nextMessageNumber) ctx.nextMessageNumber = next;
  // The new names, all in one directory, reach the disk together. The new areas file is in
  // place by now: a failure is told and sets the exit status, and the run goes on.
  if (const DosError error = ctx.dos.SyncDirectoryOf(ctx.writtenMessages.front().temporaryName);
      error != kDosOk) {
    ConsoleWarn(ctx.dos, "Could not sync netmail directory " +
                             ShownName(ctx.dos, ctx.settings.netmailDir) + " (" +
                             ctx.dos.FailureReason(error) +
                             "); a power cut could undo the messages' numbers");
    ctx.outcome.Fail();
  }
  ctx.writtenMessages.clear();
}

void SyncWrittenMessages(NetmailContext& ctx) {
  // Their names too must be on the disk before the areas file changes: the next run finds an
  // owed message by its name. One directory holds them all.
  // Until they are, the areas file must not change: a failure is a fault, and the run takes
  // its messages back.
  if (ctx.writtenMessages.empty()) return;
  RaiseIfFailed(ctx.dos, FileOperation::kSyncDirectory,
                ctx.dos.SyncDirectoryOf(ctx.writtenMessages.front().temporaryName),
                ctx.settings.netmailDir);
}

void DiscardWrittenMessages(NetmailContext& ctx) {
  for (const WrittenMessage& message : ctx.writtenMessages) {
    (void)ctx.dos.DeleteOwnFile(message.temporaryName);
  }
  ctx.writtenMessages.clear();
}

void ReclaimTemporaryMessages(NetmailContext& ctx, const HostPath& areasTarget,
                              uint64_t unfinishedAreasFile) {
  if (ctx.settings.netmailDir.empty()) return;
  const uint64_t node = NodeTag(ctx.dos.host(), "");
  if (node == 0) return;
  // This node's leftovers, sorted: a run's own in the order it wrote them.
  std::vector<std::pair<Text, TemporaryMessageTag>> ours;
  const Text pattern = InNetmailDirectory(ctx.settings.netmailDir, "VT-*.TMP");
  const DosError listed =
      ctx.dos.ForEachFoundName(pattern, kAttrHidden | kAttrSystem, [&](const std::string& name) {
        TemporaryMessageTag tag;
        if (ParseTemporaryMessageName(name, tag) && tag.node == node) ours.emplace_back(name, tag);
      });
  // A listing that fails part way is no view of the leftovers: settling some of them from it
  // could leave an owed message beside its own new copy. A missing directory holds none.
  if (listed != kDosOk && listed != kDosNoMoreFiles && listed != kDosPathNotFound &&
      listed != kDosFileNotFound) {
    RaiseIfFailed(ctx.dos, FileOperation::kRead, listed, ctx.settings.netmailDir);
  }
  if (ours.empty()) return;
  std::sort(ours.begin(), ours.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  // Owed are the messages of the run whose areas file is the one in place; when that cannot be
  // told (the areas file is missing just now), none is settled either way, but for those of a
  // new areas file that never went in: they go with it.
  HostFileId inPlaceId;
  const bool inPlaceKnown = IdentifyAreasFile(ctx.dos, areasTarget, inPlaceId);
  const uint64_t inPlace = inPlaceKnown ? TagOf(inPlaceId) : 0;
  const uint64_t inPlaceByNumber = inPlaceKnown ? NumberOnlyTagOf(inPlaceId) : 0;
  if (inPlace == unfinishedAreasFile) unfinishedAreasFile = 0;  // in place after all: owed
  if (!inPlaceKnown && unfinishedAreasFile == 0) return;
  NumberedMessages numbered(ctx);
  bool owedFound = false;
  std::vector<std::pair<Text, Leftover>> plan;
  for (const auto& [found, tag] : ours) {
    const Text name = InNetmailDirectory(ctx.settings.netmailDir, found);
    if (!inPlaceKnown && tag.areasFile != unfinishedAreasFile) continue;
    Leftover what = Leftover::kRemove;
    if (numbered.Has(name)) {
      what = Leftover::kRemoveSecondName;
    } else if ((tag.areasFile == inPlace || tag.areasFile == inPlaceByNumber) &&
               tag.areasFile != unfinishedAreasFile && IsCompleteMessage(ctx.dos, name)) {
      what = Leftover::kNumber;
      owedFound = true;
    }
    plan.emplace_back(name, what);
  }
  if (owedFound) ScanMessageNumbers(ctx);
  std::pair<Text, DosError> failed{Text(), kDosOk};
  for (const auto& [name, what] : plan) {
    switch (what) {
      case Leftover::kNumber: {
        ctx.owedMessages->Owed(ctx, name, ctx.nextMessageNumber++);
        break;
      }
      case Leftover::kRemoveSecondName:
        RemoveLeftover(ctx, name, "a stopped run left it as a second name of a numbered message",
                       failed);
        break;
      case Leftover::kRemove:
        RemoveLeftover(ctx, name, "a stopped run left it", failed);
        break;
    }
  }
  PutMessagesInPlace(ctx);
  // The owed ones have their numbers by now. One that stays could pass for owed once a later
  // run's new areas file takes the identity its name carries, so the run stops before it makes
  // anything.
  if (failed.second != kDosOk) {
    RaiseIfFailed(ctx.dos, FileOperation::kDelete, failed.second, failed.first);
  }
}

}  // namespace vantrim
