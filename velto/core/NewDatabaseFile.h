// A new enterprise database appears only complete: it is built under a name of its own beside its
// place and moved there when done, never over a database another run (a second tool run, the
// program) has put there meanwhile.
#pragma once

#include <string>

namespace velto {

class Tdbm;

// Makes the database at `path` with the module's password when there is none. True when this call
// made it; false when one was there already or another run placed one first: that one is kept and
// brought up to date. Throws DbError, or std::runtime_error when the folder takes no file.
bool MakeDatabaseFile(Tdbm& module, const std::string& path);

}  // namespace velto
