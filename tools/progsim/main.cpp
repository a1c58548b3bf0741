// progsim: runs the module on the simulated programmer, the way the firmware loads and drives it.
#include <CLI/CLI.hpp>

#include <dlfcn.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include "Dump.h"
#include "KSAlgorithm.h"
#include "ModuleLoader.h"
#include "Run.h"
#include "Session.h"
#include "ose_sim.h"

namespace {

using progsim::EXIT_FATAL;
using progsim::EXIT_PASS;
using progsim::EXIT_USAGE;

// Options shared by the info and schemes subcommands. The default module stands when --module is
// not given.
struct Common {
  std::string module = PROGSIM_DEFAULT_MODULE;
  bool debug = false;
};

// CLI11 keeps references to the fields of c and writes them during the parse, so c must outlive
// it. ExistingFile tests a path given on the command line, not the built-in default.
void AddCommon(CLI::App* cmd, Common& c) {
  cmd->add_option("--module", c.module, "the load module file")->check(CLI::ExistingFile);
  cmd->add_flag("--debug", c.debug, "show the debug console");
}

// Debug text goes to stderr, which keeps stdout for the results a caller may pipe or save.
void ConsoleTo(bool show) {
  if (show)
    sim::SetConsoleSink([](const char* text) { std::fputs(text, stderr); });
  else
    sim::SetConsoleSink(nullptr);
}

void PrintLines(const sim::NameValues& lines) {
  for (const auto& l : lines) std::printf("  %s=%s\n", l.first.c_str(), l.second.c_str());
}

// Prints the module's two blocks before any signal is exchanged, so they are shown even when the
// handshake then fails. The order after that matters: exchange pointers, use the algorithm,
// destroy it, end the module.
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
  // Without an answer there is no algorithm to question, so the later signals are skipped and the
  // status is fatal.
  if (!session.ExchangePointers()) {
    std::printf("Handshake: no answer to signal 3\n");
    return EXIT_FATAL;
  }
  KSAlgorithm* alg = session.algorithm();
  std::printf("Handshake: signal 3 answered; algorithm type %u, interface kind %u\n", unsigned(alg->AlgoTypeGet()),
              unsigned(alg->APITypeGet()));
  // alg must not be used from here on. An unanswered signal 4 or 252 is only reported; the exit
  // status stays a pass.
  std::printf("Destruction: signal 4 %s\n", session.Destroy() ? "answered" : "not answered");
  std::printf("Module end: signal 252 %s\n", session.End() ? "ended the module" : "did not end the module");
  return EXIT_PASS;
}

// Gets the listing by calling the registry's own function inside the loaded module and catching
// what it writes to the debug console. The text is held back and printed in one piece on stdout,
// followed by the count the function returned.
int Schemes(const Common& c) {
  // The listing is what the registry writes from this thread; the module's own process writes its
  // start-up lines to the same console meanwhile, and they are no part of it.
  std::string listing;
  const std::thread::id lister = std::this_thread::get_id();
  // The sink holds references to locals of this function, so it must be detached before they go.
  // Text from other threads never touches listing, which has no lock; with --debug it still
  // reaches stderr.
  sim::SetConsoleSink([&](const char* text) {
    if (std::this_thread::get_id() == lister) listing += text;
    if (c.debug) std::fputs(text, stderr);
  });
  // On every way out, the sink goes before the listing it writes to.
  struct SinkReset {
    // Locals are destroyed in reverse order, so listing, declared before reset, outlives this
    // call. The module is declared after reset and is unloaded first, with the sink still attached
    // on an early exit.
    ~SinkReset() { sim::SetConsoleSink(nullptr); }
  } reset;
  // The load must come before the dlopen below: RTLD_NOLOAD gives a handle only for a library
  // already in the process, and so reaches this same copy rather than a second one.
  sim::LoadedModule module(c.module);
  // The registry lists itself on the debug console, as it does when the algorithm initialises.
  void* handle = dlopen(c.module.c_str(), RTLD_NOW | RTLD_NOLOAD);
  // The symbol is the mangled form of BadBlockMgr::GetAllBBSchemes(). Such a name carries no
  // return type, so the int in the cast must be kept in step by hand, and a renamed function shows
  // up only here, as a null pointer at run time.
  auto list = handle ? reinterpret_cast<int (*)()>(dlsym(handle, "_ZN11BadBlockMgr15GetAllBBSchemesEv")) : nullptr;
  if (!list) {
    std::fprintf(stderr, "progsim: the module has no bad-block scheme registry\n");
    if (handle) dlclose(handle);
    return EXIT_FATAL;
  }
  // Called on this thread, so its lines pass the thread test in the sink.
  const int n = list();
  // Gives back only the reference that dlopen took.
  dlclose(handle);
  sim::SetConsoleSink(nullptr);
  std::fputs(listing.c_str(), stdout);
  std::printf("%d schemes registered\n", n);
  return EXIT_PASS;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"progsim: the module on a simulated device programmer"};
  // Exactly one subcommand must be named; none or two is a parse error.
  app.require_subcommand(1);
  Common info_opts, schemes_opts;
  CLI::App* info = app.add_subcommand("info", "load the module, show its blocks and exchange pointers");
  AddCommon(info, info_opts);
  CLI::App* schemes = app.add_subcommand("schemes", "list the registered bad-block schemes");
  AddCommon(schemes, schemes_opts);
  progsim::RunOptions run_opts;
  run_opts.module = PROGSIM_DEFAULT_MODULE;
  CLI::App* run = app.add_subcommand("run", "run jobs on simulated devices, as an operator starts them");
  run->add_option("--module", run_opts.module, "the load module file")->check(CLI::ExistingFile);
  run->add_flag("--debug", run_opts.debug, "show the debug console");
  run->add_option("--scheme", run_opts.scheme, "bad-block scheme: the \"Bad block handling type\" setting")
      ->check(CLI::Range(0, 0xFFFF));
  // An option that collects values would otherwise go on taking the words after it: in "--set A=1
  // program" the job would be read as a second setting. With extra arguments off, each further
  // value needs its own --set. The bad-block and fault options below follow the same rule.
  run->add_option("--set", run_opts.sets, "a special feature, NAME=VALUE: text, and a number too when it reads "
                                          "as one (decimal or 0x hex, 0 to 4294967295)")
      ->allow_extra_args(false);
  run->add_option("--settings", run_opts.settings_file, "a file of NAME=VALUE lines, # comments (UTF-8 text)");
  run->add_option("--image", run_opts.image_file, "the data image (default: a generated image); one that ends "
                                                   "inside a block is padded with FF to the block's end");
  run->add_option("--fill", run_opts.fill, "the programmer's buffer reads FF beyond the image up to this many "
                                           "blocks, or the whole device (4,096): the job windows cover them")
      ->type_name("BLOCKS|device");
  run->add_option("--workspace", run_opts.workspace, "the host's work space (default 1,048,576 bytes; also a "
                                                     "'workspace = BYTES' line in the settings)")
      ->type_name("BYTES");
  run->add_option("--sockets", run_opts.sockets, "active sockets, e.g. 1,2,3,4");
  run->add_option("--devices", run_opts.devices_file, "file that keeps the devices between runs (one run at a "
                                                     "time: a second run on it is refused)");
  run->add_option("--bad", run_opts.bad, "factory bad blocks of new devices, SOCKET:BLOCK[,BLOCK...], marked "
                                         "00h at the first spare byte of page 0")
      ->allow_extra_args(false);
  run->add_option("--bad-page-zero", run_opts.bad_page_zero, "factory bad blocks of new devices, "
                                                             "SOCKET:BLOCK[,BLOCK...], whose page 0 reads 00h "
                                                             "throughout")
      ->allow_extra_args(false);
  run->add_option("--fault", run_opts.faults, "device fault for this run, SOCKET:KIND:BLOCK[:PAGE]; KIND is "
                                              "program, erase, flip, flipN, busy, id or dead")->allow_extra_args(false);
  // Positional words are gathered here in the order typed, and at least one is needed.
  run->add_option("jobs", run_opts.jobs, "jobs in order: power-up id-check erase blank-check program verify "
                                         "read otp-program otp-verify otp-read otp-blank-check otp-protect "
                                         "power-down")
      ->required();
  run->footer("Jobs on the devices need a power-up first (power-down alone is allowed).\n"
              "Exit status: 0 every socket passed, 1 a socket failed, 2 usage error, 3 fatal error, 4 the devices\n"
              "file could not be saved (it holds what it held before the run).");

  progsim::DumpOptions dump_opts;
  CLI::App* dump = app.add_subcommand("dump", "write a socket's device as raw pages (2,048 + 64 bytes each)");
  // Unlike the run subcommand's option of this name, this one must point at an existing file.
  dump->add_option("--devices", dump_opts.devices_file, "the devices file of earlier runs")
      ->required()
      ->check(CLI::ExistingFile);
  dump->add_option("--socket", dump_opts.socket, "socket 1..4")->required()->check(CLI::Range(1, 4));
  dump->add_option("--out", dump_opts.out_file, "the raw file to write (replaced whole), a FIFO or a character "
                                               "device (written in place), or - for standard output")
      ->required();
  dump->add_option("--blocks", dump_opts.blocks, "one block N or a range A-B (default: all)");
  dump->footer("Exit status: 0 written, 2 usage error (a devices file that fails its checks among them), 3 fatal "
               "error.");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 prints the help or the error itself and returns its own code. Help arrives here as an
    // exception too, with code 0, and counts as a pass; every other code becomes the usage status.
    const int rc = app.exit(e);
    return rc == 0 ? EXIT_PASS : EXIT_USAGE;
  }
  try {
    // A subcommand converts to true when it was named on the command line.
    if (*info) return Info(info_opts);
    if (*schemes) return Schemes(schemes_opts);
    if (*run) {
      ConsoleTo(run_opts.debug);
      return progsim::Run(run_opts);
    }
    if (*dump) return progsim::Dump(dump_opts);
  } catch (const progsim::UsageError& e) {
    // This handler has to stay ahead of the general one, which would take any usage error derived
    // from std::exception and report it as fatal.
    std::fprintf(stderr, "progsim: %s\n", e.what());
    return EXIT_USAGE;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "progsim: %s\n", e.what());
    return EXIT_FATAL;
  }
  return EXIT_USAGE;
}
