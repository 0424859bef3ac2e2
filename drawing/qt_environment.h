// What Qt expects of the process before its application object is made. A session without a
// per-user runtime folder (a console, a container, a service) makes Qt warn on every start
// and pick one itself; this gives it a private one instead, so normal use prints nothing.
#pragma once

// When XDG_RUNTIME_DIR is unset or empty, points it at a folder of this user's own, mode
// 0700, under TMPDIR (or /tmp), making the folder when needed. Leaves the variable unset when
// no such folder can be had; Qt then says why.
void PrepareQtEnvironment();
