#pragma once

#include <QStringList>
#include <vector>

namespace talvex {

// Where each line of a text went after the text changed, so that marks set
// on lines (breakpoints on lines no block made) move with their lines when
// lines are typed, pasted or generated above them. The lines both texts
// share in order stay paired (a shortest edit between the two); a stretch
// of lines replaced by another stretch pairs its lines in order, so that a
// line edited in place keeps its marks. The result holds, for each line of
// before (0-based), its line in after (0-based), or -1 for a line removed.
// Texts that differ in more than a thousand lines pair the lines before the
// first and after the last difference, and those between in order.
std::vector<int> FollowLines(const QStringList& before, const QStringList& after);

} // namespace talvex
