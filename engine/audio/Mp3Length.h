// How long an MP3 file plays, read from its frame headers (no decoding): the sum of its audio frames'
// samples over the sample rate. A leading ID3v2 tag and the encoder's Xing/Info frame are skipped.
#pragma once
#include <string_view>

namespace engine {

// Seconds of audio in `bytes`; 0 when no MPEG audio frame is found.
double mp3Seconds(std::string_view bytes);

}  // namespace engine
