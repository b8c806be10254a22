// qtrelix-host: loads a VST 3 bundle through its factory, as a host does, and renders audio through it.
#include "platform/vst3/Vst3Text.h"
#include "tools/host/AudioFile.h"
#include "tools/host/PluginInstance.h"
#include "tools/host/Render.h"
#include "tools/host/Vst3Module.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace qt::host;

constexpr const char* kUsage =
    "usage: qtrelix-host BUNDLE [--info] [--input FILE | --test-signal] [--output FILE.wav]\n"
    "                    [--rate HZ] [--block N] [--mono] [--set NAME=TEXT]...\n"
    "                    [--load-state FILE] [--save-state FILE]\n"
    "\n"
    "Loads a VST 3 bundle as a host does and renders audio through it.\n"
    "  --info             print the plug-in's class and its parameters\n"
    "  --input FILE       audio file to process (default: a built-in test signal)\n"
    "  --test-signal      process the built-in test signal\n"
    "  --output FILE.wav  write the processed audio\n"
    "  --rate HZ          sample rate of the test signal (default 48000)\n"
    "  --block N          frames per process call (default 512)\n"
    "  --mono             process the first channel only\n"
    "  --set NAME=TEXT    set a parameter from its text, e.g. --set \"Oversampling=Good (16x)\"\n"
    "  --load-state FILE  restore a saved state before processing\n"
    "  --save-state FILE  save the state after processing\n"
    "  --help             print this text\n";

// What the command line asks for: run, print the usage, or stop on an error (one line in error).
enum class Parse { kRun, kHelp, kError };

struct Options {
  std::string bundle;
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

bool ParseNumber(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return !text.empty() && end == text.c_str() + text.size();
}

Parse ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  if (argc < 2) return Parse::kHelp;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") return Parse::kHelp;
  }
  options.bundle = argv[1];
  if (options.bundle.rfind("--", 0) == 0) {
    error = "the first argument must be the bundle, not " + options.bundle;
    return Parse::kError;
  }
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    std::string value;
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
    else if (arg == "--test-signal") options.input.clear();
    else if (arg == "--mono") options.mono = true;
    else if (arg == "--input") { if (!next(options.input)) return Parse::kError; }
    else if (arg == "--output") { if (!next(options.output)) return Parse::kError; }
    else if (arg == "--load-state") { if (!next(options.loadState)) return Parse::kError; }
    else if (arg == "--save-state") { if (!next(options.saveState)) return Parse::kError; }
    else if (arg == "--set") { if (!next(value)) return Parse::kError; options.sets.push_back(value); }
    else if (arg == "--rate") {
      if (!next(value)) return Parse::kError;
      if (!ParseNumber(value, number) || !(number > 0)) { error = "--rate needs a positive number, not " + value; return Parse::kError; }
      options.rate = number;
    } else if (arg == "--block") {
      if (!next(value)) return Parse::kError;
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
  return Parse::kRun;
}

void PrintInfo(Steinberg::IPluginFactory* factory, const PluginInstance& instance) {
  Steinberg::PFactoryInfo factoryInfo{};
  factory->getFactoryInfo(&factoryInfo);
  Steinberg::PClassInfo2 classInfo{};
  if (auto* factory2 = Steinberg::FUnknownPtr<Steinberg::IPluginFactory2>(factory).getInterface()) {
    factory2->getClassInfo2(0, &classInfo);
  }
  std::printf("%s by %s: %s, %s, version %s (%s)\n", classInfo.name, factoryInfo.vendor, classInfo.category,
              classInfo.subCategories, classInfo.version, classInfo.sdkVersion);
  for (const auto& p : instance.Parameters()) {
    std::printf("  [%u] %-22s %-8s default %s\n", p.id, qt::vst3::ToUtf8(p.title).c_str(), qt::vst3::ToUtf8(p.units).c_str(),
                instance.ValueText(p.id, p.defaultNormalizedValue).c_str());
  }
}

bool ApplySettings(PluginInstance& instance, const std::vector<std::string>& sets, ParameterChanges& changes) {
  for (const std::string& set : sets) {
    const size_t eq = set.find('=');
    const auto id = eq == std::string::npos ? std::nullopt : instance.FindParameter(set.substr(0, eq));
    const auto value = id ? instance.ValueFromText(*id, set.substr(eq + 1)) : std::nullopt;
    if (!value) {
      std::fprintf(stderr, "qtrelix-host: cannot set %s\n", set.c_str());
      return false;
    }
    instance.Controller()->setParamNormalized(*id, *value);
    changes.Add(*id, 0, *value);
  }
  return true;
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

int Run(const Options& options) {
  if (!std::filesystem::exists(options.bundle)) {
    std::fprintf(stderr, "qtrelix-host: no bundle at %s\n", options.bundle.c_str());
    return 1;
  }
  Vst3Module module;
  if (!module.Load(options.bundle)) {
    std::fprintf(stderr, "qtrelix-host: cannot load %s: %s\n", options.bundle.c_str(), module.Error().c_str());
    return 1;
  }
  std::string error;
  auto instance = PluginInstance::Create(module.Factory(), &error);
  if (!instance) {
    std::fprintf(stderr, "qtrelix-host: cannot create the effect: %s\n", error.c_str());
    return 1;
  }
  if (options.info) PrintInfo(module.Factory(), *instance);

  if (!options.loadState.empty() && !instance->RestoreState(ReadBytes(options.loadState))) {
    std::fprintf(stderr, "qtrelix-host: state in %s was refused\n", options.loadState.c_str());
    return 1;
  }

  AudioBuffer input;
  if (options.input.empty()) {
    input = MakeTestSignal(options.rate);
  } else if (!ReadAudioFile(options.input, input, &error)) {
    std::fprintf(stderr, "qtrelix-host: cannot read %s: %s\n", options.input.c_str(), error.c_str());
    return 1;
  }
  if (options.mono || input.channels.size() > 2) input.channels.resize(options.mono ? 1 : 2);

  const int channels = static_cast<int>(input.channels.size());
  if (!instance->Prepare(input.sampleRate, options.block, channels, Steinberg::Vst::kSample64)) {
    std::fprintf(stderr, "qtrelix-host: the effect refused %d channel(s) at %.0f Hz\n", channels, input.sampleRate);
    return 1;
  }
  ParameterChanges changes;
  if (!ApplySettings(*instance, options.sets, changes)) return 1;

  AudioBuffer output;
  const RenderSummary summary = Render(*instance, input, output, options.block, &changes);
  std::printf("rendered %d frames x %d channel(s) at %.0f Hz in %d blocks of %d\n", input.Frames(), channels,
              input.sampleRate, summary.blocks, options.block);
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
    const std::vector<std::uint8_t> state = instance->SaveState();
    std::ofstream(options.saveState, std::ios::binary).write(reinterpret_cast<const char*>(state.data()),
                                                              static_cast<std::streamsize>(state.size()));
    std::printf("saved %zu bytes of state to %s\n", state.size(), options.saveState.c_str());
  }
  return 0;
}

}  // namespace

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
