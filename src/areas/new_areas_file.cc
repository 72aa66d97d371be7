// SPDX-License-Identifier: GPL-2.0-or-later
#include "areas/new_areas_file.h"

#include <string>
#include <string_view>
#include <vector>

#include "areas/area_paths.h"
#include "areas/areas_commit.h"
#include "areas/areas_context.h"
#include "areas/areas_pass.h"
#include "util/text_file.h"

namespace vantrim {
namespace {

// A read of the areas file that copies each line the plan keeps to the new file and checks
// that each line it leaves out still drops the same area.
class CopyingRead final : public AreasPassVisitor {
 public:
  CopyingRead(const std::vector<DroppedLine>& dropped, LineWriter& writer)
      : dropped_(dropped), writer_(writer) {}
  void Kept(const AreaLine& line, const std::string&) override {
    if (IsDroppedLine()) changed_ = true;
    writer_.WriteLine(line.bytes);
    ++lineIndex_;
  }
  void Dropped(const AreaLine& line, const DroppedArea& area) override {
    if (!IsDroppedLine()) {
      writer_.WriteLine(line.bytes);  // the area stays, its tag standing on another line too
    } else {
      const DroppedLine& expected = dropped_[next_++];
      if (expected.directory != area.directory || expected.areaTag != area.areaTag ||
          expected.node != area.node) {
        changed_ = true;
      }
    }
    ++lineIndex_;
  }
  void Warned(const std::string&) override {}
  void Tail(std::string_view bytes) override { writer_.WriteBytes(bytes); }
  bool changed() const { return changed_ || next_ != dropped_.size(); }

 private:
  bool IsDroppedLine() const {
    return next_ < dropped_.size() && dropped_[next_].line == lineIndex_;
  }

  const std::vector<DroppedLine>& dropped_;
  LineWriter& writer_;
  std::size_t next_ = 0;       // the next dropped line
  std::size_t lineIndex_ = 0;  // the place of the next line among the lines
  bool changed_ = false;
};

}  // namespace

bool WriteNewAreasFile(AreasContext& ctx) {
  PendingAreasFile& pending = ctx.pendingAreas;
  LineFileReader reader(ctx.dos, ctx.settings.areasFile);
  // A file left under the temporary name by a run that was stopped is ours and goes first,
  // whatever it is: read-only, a link to another file, a second name of the areas file.
  (void)ctx.dos.DeleteOwnFile(pending.temporaryName);
  LineWriter writer(ctx.dos, pending.temporaryName, reader.lineEnd(), FileCreation::kNew);
  pending.ready = true;  // from here on, AbandonRun takes it back
  CopyingRead copying(pending.droppedLines, writer);
  StreamAreasFile(ctx, reader, copying);
  if (copying.changed()) {
    writer.Close();
    DiscardAreasFile(ctx);
    WarnAreasFileChanged(ctx);
    return false;
  }
  // The new file is the old one's successor: it keeps its group (and its owner, where the run
  // may give files away) and its permissions, set on the open file itself, so that a name
  // swapped meanwhile leads them nowhere else. Where they cannot be copied the new file keeps
  // the run's own, which loses nothing.
  (void)ctx.dos.CopyAccess(pending.areasTarget, writer.handle());
  writer.Close();
  SyncBeforeCommit(ctx.dos, pending.temporaryName);
  return true;
}

}  // namespace vantrim
