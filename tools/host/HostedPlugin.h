#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qt::host {

// A loaded plug-in as qtrelix-host drives it, whichever format it is: a VST 3 bundle or a VST 2
// shared object, loaded through its real entry points.
class HostedPlugin {
 public:
  virtual ~HostedPlugin() = default;

  // The plug-in's identity and its parameters with their defaults, on standard output.
  virtual void PrintInfo() = 0;
  // The state a host keeps in its project.
  virtual std::vector<std::uint8_t> SaveState() = 0;
  virtual bool RestoreState(const std::vector<std::uint8_t>& bytes) = 0;
  // Ready for 64-bit blocks of up to maxBlockSize frames of `channels` channels (1 or 2).
  virtual bool Prepare(double sampleRate, int maxBlockSize, int channels) = 0;
  // Sets a parameter by name from its text, taking effect with the next block; false when the name
  // or the text is refused.
  virtual bool SetFromText(const std::string& name, const std::string& text) = 0;
  // The parameters' names, in index order.
  virtual std::vector<std::string> ParameterNames() = 0;
  // The named parameter's value as the plug-in shows it, with its unit after a space when it has one.
  virtual std::string ValueText(const std::string& name) = 0;
  // What the named parameter takes, told to a user: OneOfTexts or NumberRange.
  virtual std::string AcceptedTexts(const std::string& name) = 0;
  // One block of planar audio of the prepared channel count.
  virtual void Process(double** inputs, double** outputs, int frames) = 0;
};

// "one of off, on"
std::string OneOfTexts(const std::vector<std::string>& texts);
// "a number from -15.0 to 15.0 dB"
std::string NumberRange(const std::string& low, const std::string& high, const std::string& unit);
// "15.0 dB", or "Auto" when there is no unit.
std::string WithUnit(const std::string& text, const std::string& unit);

// Loads the plug-in at path: a ".so" file is a VST 2 library, anything else a VST 3 bundle (or the
// bundle's shared object). Null with *error set on failure.
std::unique_ptr<HostedPlugin> LoadHostedPlugin(const std::string& path, std::string* error);

}  // namespace qt::host
