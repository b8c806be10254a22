// qtrelix-host: loads a VST 3 bundle or a VST 2 library through its real entry points, as a host
// does, and renders audio through it.
#include "tools/host/AudioFile.h"
#include "tools/host/HostedPlugin.h"
#include "tools/host/ParameterSettings.h"
#include "tools/host/Render.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qt::host;

// Usage text printed for --help, -h or no arguments.
constexpr const char* kUsage =
    "usage: qtrelix-host PLUGIN [--info] [--input FILE | --test-signal] [--output FILE.wav]\n"
    "                    [--rate HZ] [--block N] [--mono] [--set NAME=TEXT]...\n"
    "                    [--load-state FILE] [--save-state FILE]\n"
    "\n"
    "Loads a plug-in as a host does and renders audio through it. PLUGIN is a VST 3 bundle\n"
    "(QuorvaTrelix.vst3) or a VST 2 library (QuorvaTrelix-vst2.so).\n"
    "  --info             print the plug-in's identity and its parameters\n"
    "  --input FILE       audio file to process (default: a built-in test signal)\n"
    "  --test-signal      process the built-in test signal\n"
    "  --output FILE.wav  write the processed audio\n"
    "  --rate HZ          sample rate of the test signal (default 48000)\n"
    "  --block N          frames per process call (default 512)\n"
    "  --mono             process the first channel only (the effect takes 1 or 2 channels)\n"
    "  --set NAME=TEXT    set a parameter from its text, e.g. --set \"Oversampling=Good (16x)\"\n"
    "  --load-state FILE  restore a saved state before processing\n"
    "  --save-state FILE  save the state after processing\n"
    "  --help             print this text\n";

// What the command line asks for: run, print the usage, or stop on an error (one line in error).
enum class Parse { kRun, kHelp, kError };

// Empty strings mean the option was not given; the rate and block defaults match the usage text.
struct Options {
  std::string plugin;
  bool info = false;
  std::string input;
  std::string output;
  double rate = 48000.0;
  int block = 512;
  bool mono = false;
  std::vector<std::string> sets;
  std::string loadState;
  std::string saveState;
};

// Accepts only text that strtod consumes entirely: "48000" and "4.8e4" pass, while "48k" and ""
// fail. value is written even on failure.
bool ParseNumber(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return !text.empty() && end == text.c_str() + text.size();
}

// --help is looked for across all arguments before anything else, so it wins even next to a bad
// option. After that argv[1] is the plug-in and the options follow in any order; a repeated option
// overwrites the earlier one, except --set, which accumulates.
Parse ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  if (argc < 2) return Parse::kHelp;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") return Parse::kHelp;
  }
  options.plugin = argv[1];
  // An argument starting with "--" cannot be the plug-in, so "qtrelix-host --info X" is refused.
  if (options.plugin.rfind("--", 0) == 0) {
    error = "the first argument must be the plug-in, not " + options.plugin;
    return Parse::kError;
  }
  bool testSignal = false;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    std::string value;
    // Consumes the following argument by advancing the outer index, so the loop skips the value;
    // at the end of argv it sets the error instead.
    auto next = [&](std::string& into) {
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return false;
      }
      into = argv[++i];
      return true;
    };
    double number = 0.0;
    if (arg == "--info") options.info = true;
    else if (arg == "--test-signal") testSignal = true;
    else if (arg == "--mono") options.mono = true;
    else if (arg == "--input") { if (!next(options.input)) return Parse::kError; }
    else if (arg == "--output") { if (!next(options.output)) return Parse::kError; }
    else if (arg == "--load-state") { if (!next(options.loadState)) return Parse::kError; }
    else if (arg == "--save-state") { if (!next(options.saveState)) return Parse::kError; }
    else if (arg == "--set") {
      if (!next(value)) return Parse::kError;
      // Only the presence of '=' is checked here.
      if (value.find('=') == std::string::npos) { error = "--set needs NAME=TEXT, not " + value; return Parse::kError; }
      options.sets.push_back(value);
    }
    else if (arg == "--rate") {
      if (!next(value)) return Parse::kError;
      // Written as !(number > 0) so that NaN, which strtod parses from "nan", is refused along
      // with zero and negative values.
      if (!ParseNumber(value, number) || !(number > 0)) { error = "--rate needs a positive number, not " + value; return Parse::kError; }
      options.rate = number;
    } else if (arg == "--block") {
      if (!next(value)) return Parse::kError;
      // The range checks come first, so the cast only sees values from 1 to 1048576: "512" passes,
      // while "512.5" and "0" fail.
      if (!ParseNumber(value, number) || number < 1 || number > 1 << 20 || number != static_cast<int>(number)) {
        error = "--block needs a whole number of frames from 1 to 1048576, not " + value;
        return Parse::kError;
      }
      options.block = static_cast<int>(number);
    } else {
      error = "unknown option " + arg + " (see --help)";
      return Parse::kError;
    }
  }
  // --test-signal alone is the same as giving no --input; only naming both is an error.
  if (testSignal && !options.input.empty()) {
    error = "--input and --test-signal name two sources: give one";
    return Parse::kError;
  }
  return Parse::kRun;
}

// The file's bytes; false with error set (the system's reason) when it cannot be read.
bool ReadBytes(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
  // Appends to bytes; an open failure reports the system's reason from errno.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  char chunk[4096];
  for (std::size_t got = 0; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  // The read loop ends at end of file or on an error, and ferror tells the two apart.
  const bool read = std::ferror(file) == 0;
  if (!read) error = std::strerror(errno);
  std::fclose(file);
  return read;
}

// A file can be written only into a folder that exists: told before any work is done.
bool FolderExistsFor(const std::string& path) {
  // An empty path means the option was not given.
  if (path.empty()) return true;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code error;
  // A bare file name has an empty parent, meaning the current folder; the error_code overload
  // reports false instead of throwing.
  if (folder.empty() || std::filesystem::is_directory(folder, error)) return true;
  std::fprintf(stderr, "qtrelix-host: cannot write %s: there is no folder %s\n", path.c_str(), folder.c_str());
  return false;
}

int Run(const Options& options) {
  // These checks come before the plug-in is loaded, so a bad path fails before any plug-in code
  // runs.
  if (!std::filesystem::exists(options.plugin)) {
    std::fprintf(stderr, "qtrelix-host: no plug-in at %s\n", options.plugin.c_str());
    return 1;
  }
  if (!FolderExistsFor(options.output) || !FolderExistsFor(options.saveState)) return 1;
  std::string error;
  const std::unique_ptr<HostedPlugin> plugin = LoadHostedPlugin(options.plugin, &error);
  if (!plugin) {
    std::fprintf(stderr, "qtrelix-host: cannot load %s: %s\n", options.plugin.c_str(), error.c_str());
    return 1;
  }
  if (options.info) plugin->PrintInfo();

  // State is restored before Prepare and before the --set values, so those settings take
  // precedence over restored ones.
  if (!options.loadState.empty()) {
    std::vector<std::uint8_t> state;
    if (!ReadBytes(options.loadState, state, error)) {
      std::fprintf(stderr, "qtrelix-host: cannot read %s: %s\n", options.loadState.c_str(), error.c_str());
      return 1;
    }
    if (!plugin->RestoreState(state)) {
      std::fprintf(stderr, "qtrelix-host: the plug-in refused the state in %s: damaged, or not its state\n",
                   options.loadState.c_str());
      return 1;
    }
  }

  AudioBuffer input;
  if (options.input.empty()) {
    input = MakeTestSignal(options.rate);
  } else if (!ReadAudioFile(options.input, input, &error)) {
    std::fprintf(stderr, "qtrelix-host: cannot read %s: %s\n", options.input.c_str(), error.c_str());
    return 1;
  }
  if (options.mono) {
    // --mono keeps only the first channel; without it, more than two channels are refused.
    input.channels.resize(1);
  } else if (input.channels.size() > 2) {
    std::fprintf(stderr, "qtrelix-host: %s has %zu channels; the effect takes 1 or 2 (--mono takes the first)\n",
                 options.input.c_str(), input.channels.size());
    return 1;
  }

  const int channels = static_cast<int>(input.channels.size());
  // The plug-in is prepared with the input's own sample rate, which for the test signal is --rate,
  // and --block as the largest block.
  if (!plugin->Prepare(input.sampleRate, options.block, channels)) {
    std::fprintf(stderr, "qtrelix-host: the effect refused %d channel(s) at %.0f Hz\n", channels, input.sampleRate);
    return 1;
  }
  // Exits with 1 and prints no message of its own here.
  if (!ApplyParameterSettings(*plugin, options.sets)) return 1;

  AudioBuffer output;
  const RenderSummary summary = Render(*plugin, input, output, options.block);
  std::printf("rendered %d frames x %d channel(s) at %.0f Hz in %d blocks of %d\n", input.Frames(), channels,
              input.sampleRate, summary.blocks, options.block);
  // Reduction is input peak minus output peak: +4.08 in and -0.10 out gives 4.18 dB.
  std::printf("input peak %.2f dBFS, output peak %.2f dBFS, peak reduction %.2f dB\n", summary.inputPeakDb,
              summary.outputPeakDb, summary.inputPeakDb - summary.outputPeakDb);

  if (!options.output.empty()) {
    if (!WriteWavFile(options.output, output, &error)) {
      std::fprintf(stderr, "qtrelix-host: cannot write %s: %s\n", options.output.c_str(), error.c_str());
      return 1;
    }
    std::printf("wrote %s\n", options.output.c_str());
  }
  if (!options.saveState.empty()) {
    // Saved after rendering, so the state reflects --load-state and --set.
    const std::vector<std::uint8_t> state = plugin->SaveState();
    std::ofstream file(options.saveState, std::ios::binary);
    // Write and flush are chained, so failing at either step reports the error; an empty state
    // writes an empty file.
    if (!file.write(reinterpret_cast<const char*>(state.data()), static_cast<std::streamsize>(state.size())).flush()) {
      std::fprintf(stderr, "qtrelix-host: cannot write %s\n", options.saveState.c_str());
      return 1;
    }
    std::printf("saved %zu bytes of state to %s\n", state.size(), options.saveState.c_str());
  }
  return 0;
}

}  // namespace

// Exit codes: 0 for help or success, 2 for a bad command line, 1 for a failure while running.
int main(int argc, char** argv) {
  Options options;
  std::string error;
  switch (ParseOptions(argc, argv, options, error)) {
    case Parse::kHelp:
      std::fputs(kUsage, stdout);
      return 0;
    case Parse::kError:
      std::fprintf(stderr, "qtrelix-host: %s\n", error.c_str());
      return 2;
    case Parse::kRun:
      break;
  }
  return Run(options);
}
