// The commit of the new areas file: the old one becomes the backup and the new one takes its
// place, or a run that will not commit it removes the new file.
#pragma once

namespace vantrim {

struct AreasContext;

// Makes the old areas file the backup and puts the new one in its place. Runs after the
// netmail, so that a run killed at any moment leaves the areas path whole and loses no
// request. False when it could not (with a console line); the old file then stays.
bool CommitAreasFile(AreasContext& ctx);

// Removes the new areas file of a run that will not commit it.
void DiscardAreasFile(AreasContext& ctx);

}  // namespace vantrim
