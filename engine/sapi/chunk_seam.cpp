/*
 * Makes the chunk driver the producer that new engine objects speak with.
 */
#include "engine/sapi/chunk_seam.h"

#include "engine/sapi/chunk_driver.h"

std::unique_ptr<IChunkSource> MakeDefaultChunkSource() { return MakeChunkDriver(); }
