#pragma once
// An Ogg stream's serial number, made reproducible. The encoder picks the serial at random, so
// two renders of the same input differed in the serial and in every page's checksum; this
// gives the stream a serial that comes from the stream itself, so the same render gives the
// same bytes, as for the other output types.

#include <string>

namespace host {

// Rewrites the serial number of every page of the Ogg stream in the open file `fd` (read and
// write) to a hash of the pages with their serials and checksums left out, and the checksums to
// match. False with `error` when the file is not a whole sequence of Ogg pages of one stream.
bool makeOggSerialReproducible(int fd, std::string& error);

} // namespace host
