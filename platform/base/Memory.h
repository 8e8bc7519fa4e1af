#pragma once
// How the process's memory allocator is run.

// Sets the allocator up for a short run that makes and drops a few large pixel buffers: freed
// blocks stay with the process and serve the next requests, instead of being handed back to the
// system and asked for again as fresh pages, each of which the system clears on first touch.
// Called once at the start of the program, before anything is allocated; changes nothing where the
// allocator has no such settings.
void KeepFreedMemoryForReuse();
