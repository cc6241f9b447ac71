#pragma once
// The headset's audio controls as the audio chip's configuration library offers them: five calls,
// a device record per playback or recording device, and every setting a named property whose
// value travels in a 1024-byte block. A get answers with the value as decimal text; a set takes
// an integer, or the bits of a 32-bit float for scalar volumes, in the block's first 32-bit word.
// The property names and these value forms are the contract every implementation keeps, so the
// headset page works the same over the in-memory model and over the sound card's mixer.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantor {

inline constexpr size_t kAudioBlockSize = 1024;
using AudioBlock = std::array<char, kAudioBlockSize>;

// Data flows of GetDeviceCount and GetDeviceById.
inline constexpr int kAudioPlayback = 0;
inline constexpr int kAudioRecording = 1;
// Directions of PropertyControl.
inline constexpr int kAudioGet = 0;
inline constexpr int kAudioSet = 1;

// Device kinds and the state that the device choice looks at.
inline constexpr uint32_t kAudioKindSpeaker = 1;
inline constexpr uint32_t kAudioKindMicrophone = 2;
inline constexpr uint32_t kAudioStatePresent = 1;

struct AudioDeviceRecord {
  uint32_t id = 0;
  uint32_t kind = 0;
  uint32_t reserved = 0;
  uint32_t state = 0;
  // Items 0, 4 and 6 of the device's "GetSupportFeature" list, filled by the page.
  std::array<int32_t, 3> features{};
  bool operator==(const AudioDeviceRecord&) const = default;
};

// Feature bit of feature number 0 of the recording device: the voice changer can be read back.
inline constexpr int32_t kFeatureVoiceChanger = 0x20000;

class AudioConfLib {
 public:
  virtual ~AudioConfLib() = default;
  // 0 when the library is ready; anything else is a failure the user is told of.
  virtual int ConfLibInit() = 0;
  virtual void CreateDeviceList() = 0;
  virtual void GetDeviceCount(int flow, int* count) = 0;
  virtual void GetDeviceById(int flow, int index, AudioDeviceRecord* record) = 0;
  // 0 when done. extra may be null. A get writes the value as text into value.
  virtual int PropertyControl(const AudioDeviceRecord& device, std::string_view property, AudioBlock* value,
                              AudioBlock* extra, int direction) = 0;
};

// --- Value forms ---

// Zero-filled blocks holding an integer or a float's bits in the first word, or a text.
AudioBlock AudioIntBlock(int32_t value);
AudioBlock AudioFloatBlock(float value);
AudioBlock AudioTextBlock(std::string_view text);
// An extra block of three words, as some properties take.
AudioBlock AudioWordsBlock(int32_t w0, int32_t w1, int32_t w2);
int32_t AudioBlockInt(const AudioBlock& block);
float AudioBlockFloat(const AudioBlock& block);
// The block's text up to its first NUL (the whole block when it has none).
std::string AudioBlockText(const AudioBlock& block);
// A decimal number read from the front of a text ("0.75", "-12", " 3dB"); nothing when the text
// does not start with one.
std::optional<double> ParseAudioNumber(std::string_view text);
// The value a get answers, as text: integers plainly, fractions with as many digits as they need.
std::string FormatAudioNumber(double value);

}  // namespace vantor
