#pragma once
// The allocator's settings for a long-running server process.
namespace pedweb::server {

// Large blocks (a reply, a sort buffer) are mapped on their own and given
// back to the system when freed, instead of staying in the worker thread's
// heap after the call; without this each worker's heap keeps the largest
// reply it ever built. Call once, before the workers start.
void returnLargeBlocksToSystem();

}  // namespace pedweb::server
