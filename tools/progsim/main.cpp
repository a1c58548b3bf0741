// progsim: runs the module on the simulated programmer, the way the firmware loads and drives it.
#include <CLI/CLI.hpp>

#include <dlfcn.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "KSAlgorithm.h"
#include "ModuleLoader.h"
#include "Session.h"
#include "ose_sim.h"

namespace {

enum Exit { EXIT_PASS = 0, EXIT_SOCKET_FAILED = 1, EXIT_USAGE = 2, EXIT_FATAL = 3 };

struct Common {
  std::string module = PROGSIM_DEFAULT_MODULE;
  bool debug = false;
};

void AddCommon(CLI::App* cmd, Common& c) {
  cmd->add_option("--module", c.module, "the load module file")->check(CLI::ExistingFile);
  cmd->add_flag("--debug", c.debug, "show the debug console");
}

void ConsoleTo(bool show) {
  if (show)
    sim::SetConsoleSink([](const char* text) { std::fputs(text, stderr); });
  else
    sim::SetConsoleSink(nullptr);
}

void PrintLines(const sim::NameValues& lines) {
  for (const auto& l : lines) std::printf("  %s=%s\n", l.first.c_str(), l.second.c_str());
}

int Info(const Common& c) {
  ConsoleTo(c.debug);
  sim::Session session(c.module);
  const sim::LmconBlock& lm = session.module().lmcon();
  std::printf("Module file: %s\n", c.module.c_str());
  std::printf(".lmcon: magic 0x%08X, text area %u bytes, %u used, title \"%s\"\n", unsigned(lm.magic),
              unsigned(lm.text_area_bytes), unsigned(lm.text_used_bytes), lm.title.c_str());
  PrintLines(lm.lines);
  const sim::AlgoSigBlock& sig = session.module().algo_sig();
  std::printf(".algo_sig: %zu bytes, title \"%s\"\n", sig.raw.size(), sig.title.c_str());
  PrintLines(sig.lines);
  if (!session.ExchangePointers()) {
    std::printf("Handshake: no answer to signal 3\n");
    return EXIT_FATAL;
  }
  KSAlgorithm* alg = session.algorithm();
  std::printf("Handshake: signal 3 answered; algorithm type %u, interface kind %u\n", unsigned(alg->AlgoTypeGet()),
              unsigned(alg->APITypeGet()));
  std::printf("Destruction: signal 4 %s\n", session.Destroy() ? "answered" : "not answered");
  std::printf("Module end: signal 252 %s\n", session.End() ? "ended the module" : "did not end the module");
  return EXIT_PASS;
}

int Schemes(const Common& c) {
  std::string listing;
  sim::SetConsoleSink([&](const char* text) {
    listing += text;
    if (c.debug) std::fputs(text, stderr);
  });
  sim::LoadedModule module(c.module);
  // The registry lists itself on the debug console, as it does when the algorithm initialises.
  void* handle = dlopen(c.module.c_str(), RTLD_NOW | RTLD_NOLOAD);
  auto list = handle ? reinterpret_cast<int (*)()>(dlsym(handle, "_ZN11BadBlockMgr15GetAllBBSchemesEv")) : nullptr;
  if (!list) {
    std::fprintf(stderr, "progsim: the module has no bad-block scheme registry\n");
    if (handle) dlclose(handle);
    return EXIT_FATAL;
  }
  const int n = list();
  dlclose(handle);
  sim::SetConsoleSink(nullptr);
  std::fputs(listing.c_str(), stdout);
  std::printf("%d schemes registered\n", n);
  return EXIT_PASS;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"progsim: the module on a simulated device programmer"};
  app.require_subcommand(1);
  Common info_opts, schemes_opts;
  CLI::App* info = app.add_subcommand("info", "load the module, show its blocks and exchange pointers");
  AddCommon(info, info_opts);
  CLI::App* schemes = app.add_subcommand("schemes", "list the registered bad-block schemes");
  AddCommon(schemes, schemes_opts);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int rc = app.exit(e);
    return rc == 0 ? EXIT_PASS : EXIT_USAGE;
  }
  try {
    if (*info) return Info(info_opts);
    if (*schemes) return Schemes(schemes_opts);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "progsim: %s\n", e.what());
    return EXIT_FATAL;
  }
  return EXIT_USAGE;
}
