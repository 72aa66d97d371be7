// RunContext: every setting and table of one run, handed by reference to every phase.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "areas/dropped_areas.h"
#include "dos/dos_machine.h"
#include "netmail/message_header.h"
#include "netmail/message_writer.h"
#include "run/fixed_table.h"
#include "util/file_utils.h"
#include "util/text.h"

namespace vantrim {

inline constexpr char kVersionString[] = "v0.02";

struct ControlSettings {
  int16_t ownNet = 0;
  int16_t ownNode = 0;
  Text netmailDir;
  Text areasFile;
  Text sysopName;
  Text forwardQueueFile;
};

struct PasswordEntry {
  Text password;
  int16_t netNumber = 0;
  int16_t nodeNumber = 0;
};

inline constexpr int kPasswordCapacity = 255;
inline constexpr int kForwardQueueCapacity = 255;
using PasswordTable = FixedTable<PasswordEntry, kPasswordCapacity>;
using ForwardQueueList = FixedTable<Text, kForwardQueueCapacity>;

// The new areas file that PruneAreasFile has written and CommitAreasFile puts in place.
struct PendingAreasFile {
  bool ready = false;
  Text temporaryName;  // DOS name of the new file, beside the areas file
  Text backupName;     // DOS name the old content goes to
  // The areas file is hidden, so an old backup may be too (on a host where a leading "." is
  // what hides a name, the backup of ".areas.bbs" is ".areas.BAK"): that one is ours to replace.
  bool hiddenBackupAllowed = false;
};

struct RunOptions {
  bool dryRun = false;  // plan and report, change nothing on disk
};

struct RunContext {
  explicit RunContext(DosMachine& dosMachine, RunOptions runOptions = {})
      : dos(dosMachine), files(dosMachine), options(runOptions) {}

  DosMachine& dos;
  FileUtilities files;
  RunOptions options;

  Text versionString;
  ControlSettings settings;
  PasswordTable passwordTable;
  ForwardQueueList forwardQueueList;
  DroppedAreaTable droppedAreaTable;
  MessageHeader messageHeader{};
  std::array<Text, 13> monthNames;  // 1..12; slot 0 unused
  int64_t nextMessageNumber = 0;    // goes on past 32767

  // Netmail: the message being written, from BeginMessage to EndMessage, and the complete ones
  // that wait for their numbers.
  OpenMessage openMessage;
  std::vector<WrittenMessage> writtenMessages;

  PendingAreasFile pendingAreas;
  // Set by any part of the run that could not do its job; the exit status is then 1.
  bool runFailed = false;
  // Set when a message could not be written: the areas file then stays as it was, so that the
  // next run drops the same areas and writes their netmail again.
  bool netmailIncomplete = false;
};

}  // namespace vantrim
