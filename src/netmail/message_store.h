// SPDX-License-Identifier: GPL-2.0-or-later
// The stored-message files of the netmail directory: their numbers, the temporary names a
// message is written under, putting a complete one in place under its number, taking back
// those a run will not keep, and what a stopped run left. What goes into a message (its
// header, date and text) is the writer's (message_writer.h).
//
// A message is written under a temporary name and gets its number only once it is complete and
// on disk, so a tosser that scans the directory meanwhile never sees part of one. The run
// numbers its messages only after its new areas file is in place: until then they can still
// go (a run that cannot finish takes its netmail back, and the next one writes it anew), and
// from then on they are owed. A temporary name tells which node wrote it and which new areas
// file it goes with, so the next run numbers a leftover exactly when that areas file is the
// one in place, and never touches the leftovers of another node that shares the directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dos/dos_file.h"
#include "dos/host_path.h"
#include "util/text.h"

namespace vantrim {

struct NetmailContext;
class DosMachine;
class Host;

// A complete message under its temporary name, waiting for PutMessagesInPlace.
struct WrittenMessage {
  Text temporaryName;
  int64_t number = 0;  // the number it is meant to get
};

// The message between BeginMessage and EndMessage.
struct OpenMessage {
  bool open = false;
  DosFile file;        // open from its creation until it is complete or has failed
  int64_t number = 0;  // the number it is meant to get
  Text temporaryName;  // DOS name it is written under
};

// What a temporary message name carries: the node that wrote it (its working directory) and
// the new areas file that its run wrote first (that file's identity, with its birth time where
// the file system records one, which its rename into place keeps, and a change made in place
// later, by the tosser's AreaFix say, keeps too). 0 stands for unknown and matches nothing.
struct TemporaryMessageTag {
  uint64_t node = 0;
  uint64_t areasFile = 0;
  bool operator==(const TemporaryMessageTag&) const = default;
};

// "vt-NNNNNNNNNNNNNNNN-AAAAAAAAAAAAAAAA-III.tmp": the node and the areas file in hexadecimal,
// then the index (000 to 999) that tells a run's messages apart in the order they were
// written. Upper case where the host does not tell names apart by case. Never "*.msg", so no
// tosser takes one for a message.
Text TemporaryMessageName(const TemporaryMessageTag& tag, int index, bool namesAreCaseSensitive);
// Reads a name that TemporaryMessageName makes, in either case; false for any other name.
bool ParseTemporaryMessageName(std::string_view name, TemporaryMessageTag& tag);
// The tag part that stands for the node whose working directory is `directory` ("" for the
// process's own), or 0 when it cannot be told.
uint64_t NodeTag(Host& host, const std::string& directory);
// The tag part that stands for the file `name` leads to through its links, or 0 when it cannot
// be told (the file is missing, say).
uint64_t AreasFileTag(DosMachine& dos, std::string_view name);
uint64_t AreasFileTag(DosMachine& dos, const HostPath& path);

// The DOS name of message `number` in `netmailDir`: "N.msg" where the host tells names apart
// by case (the tossers there look for lower case), else "N.MSG".
Text MessageFileName(std::string_view netmailDir, int64_t number, bool namesAreCaseSensitive);
// The name the run gives its message `number`.
Text OwnMessageFileName(const NetmailContext& ctx, int64_t number);

// Sets nextMessageNumber to one more than the greatest message number in the netmail
// directory, or to 2 when there is none: 1.MSG is where tossers keep their high-water mark.
// Names of either case count; hidden files do not.
void ScanMessageNumbers(NetmailContext& ctx);

// Creates the open message's file under the first free temporary name; it belongs to the
// user the run is.
void CreateMessageFile(NetmailContext& ctx);
// Appends bytes to the open message's file.
void WriteToMessage(NetmailContext& ctx, const uint8_t* bytes, std::size_t count);
void WriteToMessage(NetmailContext& ctx, std::string_view bytes);
// Brings the complete file and its name onto the disk, closes it and adds it to the run's
// written messages. A message that cannot be created or written whole is removed and named on
// the console, and the run is marked failed; it is not among the written messages.
void FinishMessageFile(NetmailContext& ctx);

// Brings the names of the written messages onto the disk, with one sync of their directory; a
// sync that fails is a fault (nothing has changed yet).
void SyncWrittenMessages(NetmailContext& ctx);
// Gives each written message its number, the next free one if that is taken by now, and syncs
// their directory once. One that cannot be numbered stays under its temporary name for the
// next run, and the run is failed; a sync that fails is told, and the run is failed.
void PutMessagesInPlace(NetmailContext& ctx);
// Removes every written message that has no number yet.
void DiscardWrittenMessages(NetmailContext& ctx);
// The temporary messages that a stopped run of this node left in the netmail directory. Each
// complete one that goes with the areas file now in place gets its number; one that is also a
// numbered message of the netmail directory (its numbering was stopped half-way) or goes with
// another areas file is removed; one that cannot be removed is a fault, raised before the run
// makes anything. The areas file in place is the one at `areasTarget`, the host path that the
// areas path leads to (AreasContext::AreasTarget). `unfinishedAreasFile` is the tag of a new areas
// file that a stopped run left under its temporary name (0 for none): it never went in, and its
// messages go with it, also when the areas file in place cannot be told. Otherwise, when that
// cannot be told, nothing is touched. Runs under the run lock, so none of them is being written.
void ReclaimTemporaryMessages(NetmailContext& ctx, const HostPath& areasTarget,
                              uint64_t unfinishedAreasFile = 0);

}  // namespace vantrim
