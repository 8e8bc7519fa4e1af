#pragma once
// How the process's memory allocator is run.

// Sets the allocator up for a short run that makes and drops a few large pixel buffers: freed
// blocks stay with the process and serve the next requests instead of being handed back to the
// system and asked for again as fresh pages, and the heap those buffers come from is backed by
// huge pages where the system offers them, so that first touches cost one fault per 2 MiB
// instead of one per 4 KiB. Called once at the start of the program, before anything large is
// allocated; changes nothing where the allocator or the system has no such settings.
void TuneAllocator();
