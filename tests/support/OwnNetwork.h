// A network of the test program's own, so that the programs it starts never reach another
// program on this machine's ports (the development build talks to port 3000), and no other
// program on port 3000 keeps a test from serving there.
#pragma once

namespace Support {

enum class Network { Own, Shared, Broken };

// As root a network namespace, as another user one inside a user namespace of its own where the
// kernel allows that; Shared where neither can be made, Broken when one was made but its loopback
// did not come up. Call it before main, from a namespace-scope constant: a threaded process cannot
// enter a user namespace, and the threads and children made later all start in it.
Network MakeOwnNetwork();

}  // namespace Support
