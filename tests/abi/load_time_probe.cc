// SPDX-License-Identifier: BSD-3-Clause
// What loading the shared object does, observed from outside it: the
// initialisers it runs, the teardown it registers, the writable data it
// changes, and what its default instances hold before anything in it is
// called.
//
// The program is not linked against the library. It loads it with dlopen,
// so that everything the library does at load happens inside main, while
// the __cxa_atexit defined below (exported from the executable, so that it
// takes precedence over the C library's for every later-loaded object)
// records each teardown registration and forwards it.
//
// Allowed at load: the iostream set-up that libstdc++ 12 gives every
// translation unit including the protobuf runtime's headers (one
// std::ios_base::Init and the registration of its destructor per unit). A
// library built by g++ also registers one destructor per default instance,
// which g++ 12 cannot be told to leave out; the second argument names the
// compiler so that those three are expected there and refused elsewhere.
//
// Usage: abi_load_time_probe LIBRARY COMPILER_ID
// Any further argument is ignored.

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// ------------------------------------------------ teardown registrations --

struct Registration {
  void (*func)(void*);
  void* arg;
  void* dso;
};

constexpr int kMaxRegistrations = 256;
Registration g_registrations[kMaxRegistrations];
int g_registration_count = 0;
bool g_recording = false;

using AtExitFn = int (*)(void (*)(void*), void*, void*);

AtExitFn RealAtExit() {
  static const AtExitFn real =
      reinterpret_cast<AtExitFn>(dlsym(RTLD_NEXT, "__cxa_atexit"));
  return real;
}

}  // namespace

// Interposes the C library's definition for every object loaded after the
// executable; records only while main is loading the library.
extern "C" int __cxa_atexit(void (*func)(void*), void* arg, void* dso) {
  if (g_recording && g_registration_count < kMaxRegistrations) {
    g_registrations[g_registration_count++] = {func, arg, dso};
  }
  return RealAtExit()(func, arg, dso);
}

namespace {

int g_failures = 0;

void Fail(const std::string& message) {
  std::fprintf(stderr, "FAIL: %s\n", message.c_str());
  ++g_failures;
}

std::string HexAddress(uint64_t value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "0x%llx",
                static_cast<unsigned long long>(value));
  return buffer;
}

// ------------------------------------------------------------- ELF file --
//
// The library's file image: sections, the full symbol table (for names in
// messages and for the initialisers) and the dynamic relocations. Both
// architectures are ELF64 little-endian, like the probe itself.

struct Relocation {
  uint64_t offset;
  uint32_t type;
  int64_t addend;
};

class ElfFile {
 public:
  bool Load(const char* path) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    unsigned char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
      bytes_.insert(bytes_.end(), chunk, chunk + n);
    }
    std::fclose(file);
    if (bytes_.size() < sizeof(Elf64_Ehdr)) return false;
    std::memcpy(&header_, bytes_.data(), sizeof header_);
    if (std::memcmp(header_.e_ident, ELFMAG, SELFMAG) != 0 ||
        header_.e_ident[EI_CLASS] != ELFCLASS64 ||
        header_.e_ident[EI_DATA] != ELFDATA2LSB) {
      return false;
    }
    for (std::size_t i = 0; i < header_.e_shnum; ++i) {
      Elf64_Shdr section;
      std::memcpy(&section,
                  bytes_.data() + header_.e_shoff + i * header_.e_shentsize,
                  sizeof section);
      sections_.push_back(section);
    }
    for (std::size_t i = 0; i < header_.e_phnum; ++i) {
      Elf64_Phdr segment;
      std::memcpy(&segment,
                  bytes_.data() + header_.e_phoff + i * header_.e_phentsize,
                  sizeof segment);
      segments_.push_back(segment);
    }
    for (const Elf64_Shdr& section : sections_) {
      if (section.sh_type == SHT_SYMTAB) ReadSymbols(section);
      if (section.sh_type == SHT_RELA && (section.sh_flags & SHF_ALLOC)) {
        ReadRelocations(section);
      }
    }
    return true;
  }

  const std::vector<Elf64_Shdr>& sections() const { return sections_; }
  const std::vector<Elf64_Phdr>& segments() const { return segments_; }
  const std::vector<Relocation>& relocations() const { return relocations_; }
  const unsigned char* at(uint64_t offset) const {
    return bytes_.data() + offset;
  }

  std::string SectionName(const Elf64_Shdr& section) const {
    const Elf64_Shdr& names = sections_[header_.e_shstrndx];
    return reinterpret_cast<const char*>(at(names.sh_offset + section.sh_name));
  }

  const Elf64_Shdr* FindSection(const char* name) const {
    for (const Elf64_Shdr& section : sections_) {
      if (SectionName(section) == name) return &section;
    }
    return nullptr;
  }

  // The symbol that covers `address` (link-time), or its address in hex.
  std::string NameAt(uint64_t address) const {
    for (const Symbol& symbol : symbols_) {
      if (address == symbol.value ||
          (address > symbol.value && address < symbol.value + symbol.size)) {
        if (address == symbol.value) return symbol.name;
        return symbol.name + "+" + HexAddress(address - symbol.value);
      }
    }
    return HexAddress(address);
  }

  // Whether the file carries a full symbol table (it is not stripped).
  bool has_symbols() const { return !symbols_.empty(); }

  // The 64-bit value that the loader stores at `address`: a relative
  // relocation's addend, or else the word in the file.
  uint64_t WordAt(uint64_t address) const {
    for (const Relocation& relocation : relocations_) {
      if (relocation.offset == address) {
        return static_cast<uint64_t>(relocation.addend);
      }
    }
    for (const Elf64_Shdr& section : sections_) {
      if (section.sh_type != SHT_NOBITS && address >= section.sh_addr &&
          address + 8 <= section.sh_addr + section.sh_size) {
        uint64_t word;
        std::memcpy(&word, at(section.sh_offset + address - section.sh_addr),
                    sizeof word);
        return word;
      }
    }
    return 0;
  }

 private:
  struct Symbol {
    std::string name;
    uint64_t value;
    uint64_t size;
  };

  void ReadSymbols(const Elf64_Shdr& table) {
    const Elf64_Shdr& names = sections_[table.sh_link];
    for (uint64_t off = 0; off + sizeof(Elf64_Sym) <= table.sh_size;
         off += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol;
      std::memcpy(&symbol, at(table.sh_offset + off), sizeof symbol);
      const int type = ELF64_ST_TYPE(symbol.st_info);
      if ((type != STT_FUNC && type != STT_OBJECT) || symbol.st_value == 0) {
        continue;
      }
      symbols_.push_back(
          {reinterpret_cast<const char*>(at(names.sh_offset + symbol.st_name)),
           symbol.st_value, symbol.st_size});
    }
  }

  void ReadRelocations(const Elf64_Shdr& table) {
    for (uint64_t off = 0; off + sizeof(Elf64_Rela) <= table.sh_size;
         off += sizeof(Elf64_Rela)) {
      Elf64_Rela rela;
      std::memcpy(&rela, at(table.sh_offset + off), sizeof rela);
      relocations_.push_back({rela.r_offset,
                              static_cast<uint32_t>(ELF64_R_TYPE(rela.r_info)),
                              rela.r_addend});
    }
  }

  std::vector<unsigned char> bytes_;
  Elf64_Ehdr header_{};
  std::vector<Elf64_Shdr> sections_;
  std::vector<Elf64_Phdr> segments_;
  std::vector<Symbol> symbols_;
  std::vector<Relocation> relocations_;
};

// ------------------------------------------------------ the initialisers --

// Names the functions in .init_array and .fini_array. Each compiler emits
// one initialiser per translation unit that needs one (_GLOBAL__sub_I_...),
// crtbeginS.o adds frame_dummy and __do_global_dtors_aux. Anything else (an
// __attribute__((constructor)) function, a destructor array entry) is the
// library's own. Returns the number of translation-unit initialisers.
int CheckInitialiserArrays(const ElfFile& elf) {
  struct Array {
    const char* section;
    std::set<std::string> fixed;
    const char* unit_prefix;
  };
  const Array arrays[] = {
      {".init_array", {"frame_dummy"}, "_GLOBAL__sub_I_"},
      {".fini_array", {"__do_global_dtors_aux"}, nullptr},
  };
  int units = 0;
  for (const Array& array : arrays) {
    const Elf64_Shdr* section = elf.FindSection(array.section);
    if (section == nullptr) continue;
    for (uint64_t slot = section->sh_addr;
         slot < section->sh_addr + section->sh_size; slot += 8) {
      const std::string name = elf.NameAt(elf.WordAt(slot));
      const bool unit = array.unit_prefix != nullptr &&
                        name.compare(0, std::strlen(array.unit_prefix),
                                     array.unit_prefix) == 0;
      if (unit) {
        ++units;
      } else if (array.fixed.count(name) == 0) {
        Fail(std::string(array.section) + " runs " + name +
             ", which is not the toolchain's");
      }
      std::printf("%s: %s\n", array.section, name.c_str());
    }
  }
  return units;
}

// ------------------------------------------------- the loaded library ----

struct Loaded {
  const ElfFile* elf;
  void* handle;
  uintptr_t bias;   // load address minus link-time address
  uintptr_t begin;  // the mapped range of the library
  uintptr_t end;
  bool Owns(const void* p) const {
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    return address >= begin && address < end;
  }
};

struct DefaultInstance {
  const char* name;
  const char* symbol;
  const char* vtable;
  size_t size;
  std::vector<size_t> empty_string_offsets;  // the ArenaStringPtr members
};

const std::vector<DefaultInstance>& DefaultInstances() {
  static const std::vector<DefaultInstance> instances = {
      {"_ConfigFile_default_instance_",
       "_ZN3com6vantor8wireless7pellmar5tirel4wifi29_ConfigFile_default_"
       "instance_E",
       "_ZTVN3com6vantor8wireless7pellmar5tirel4wifi10ConfigFileE",
       40,
       {24, 32}},
      {"_FirmwareConfigInfo_default_instance_",
       "_ZN3com6vantor8wireless7pellmar5tirel4wifi37_FirmwareConfigInfo_"
       "default_instance_E",
       "_ZTVN3com6vantor8wireless7pellmar5tirel4wifi18FirmwareConfigInfoE",
       80,
       {48}},
      {"_FirmwareVersionList_default_instance_",
       "_ZN3com6vantor8wireless7pellmar5tirel4wifi38_FirmwareVersionList_"
       "default_instance_E",
       "_ZTVN3com6vantor8wireless7pellmar5tirel4wifi19FirmwareVersionListE",
       48,
       {}},
  };
  return instances;
}

// A function's name: from the library's symbol table for its own, from the
// loader for the rest.
std::string FunctionName(const Loaded& lib, void* func) {
  if (lib.Owns(func)) {
    return "the library's " +
           lib.elf->NameAt(reinterpret_cast<uintptr_t>(func) - lib.bias);
  }
  Dl_info info;
  if (dladdr(func, &info) != 0 && info.dli_sname != nullptr) {
    return info.dli_sname;
  }
  return HexAddress(reinterpret_cast<uintptr_t>(func));
}

// Every teardown registered at load with the library's handle is either an
// iostream set-up or, for g++, a default instance's.
void CheckRegistrations(const Loaded& lib, int units, bool built_by_gcc) {
  void* ios_init_dtors[] = {dlsym(RTLD_DEFAULT, "_ZNSt8ios_base4InitD1Ev"),
                            dlsym(RTLD_DEFAULT, "_ZNSt8ios_base4InitD2Ev")};
  std::set<const void*> instances;
  for (const DefaultInstance& instance : DefaultInstances()) {
    instances.insert(dlsym(lib.handle, instance.symbol));
  }
  int iostream = 0;
  std::set<const void*> instance_teardowns;
  for (int i = 0; i < g_registration_count; ++i) {
    const Registration& r = g_registrations[i];
    if (!lib.Owns(r.dso)) continue;  // a dependency's own start-up
    void* func = reinterpret_cast<void*>(r.func);
    if (func != nullptr &&
        (func == ios_init_dtors[0] || func == ios_init_dtors[1]) &&
        lib.Owns(r.arg)) {
      ++iostream;
    } else if (instances.count(r.arg) != 0) {
      instance_teardowns.insert(r.arg);
      if (!built_by_gcc) {
        Fail("a default instance registers its destructor at load");
      }
    } else {
      Fail("teardown registered at load: " + FunctionName(lib, func) + " for " +
           HexAddress(reinterpret_cast<uintptr_t>(r.arg)));
    }
  }
  std::printf(
      "teardown registrations at load: %d iostream, %zu default "
      "instance\n",
      iostream, instance_teardowns.size());
  if (iostream != units) {
    Fail(
        "expected one iostream registration per translation-unit "
        "initialiser (" +
        std::to_string(units) + "), saw " + std::to_string(iostream));
  }
  if (built_by_gcc && instance_teardowns.size() != instances.size()) {
    Fail("g++ registers one destructor per default instance; saw " +
         std::to_string(instance_teardowns.size()));
  }
}

// The default instances as the loader left them, read before anything in
// the library runs: the virtual table pointer, every string on the
// runtime's shared empty string, every other byte zero. The virtual tables
// carry no type information.
void CheckDefaultInstances(const Loaded& lib) {
  const void* empty_string =
      dlsym(lib.handle,
            "_ZN6google8protobuf8internal26fixed_address_empty_stringB5cxx11E");
  if (empty_string == nullptr) {
    Fail("fixed_address_empty_string not found in the runtime");
    return;
  }
  for (const DefaultInstance& instance : DefaultInstances()) {
    const auto* bytes =
        static_cast<const unsigned char*>(dlsym(lib.handle, instance.symbol));
    const auto* vtable =
        static_cast<void* const*>(dlsym(lib.handle, instance.vtable));
    if (bytes == nullptr || vtable == nullptr) {
      Fail(std::string(instance.name) + " not exported");
      continue;
    }
    if (vtable[0] != nullptr || vtable[1] != nullptr) {
      Fail(std::string(instance.name) +
           ": the virtual table has an offset or type information");
    }
    std::vector<const void*> expected(instance.size / sizeof(void*), nullptr);
    expected[0] = vtable + 2;  // the address point, past offset and typeinfo
    for (size_t offset : instance.empty_string_offsets) {
      expected[offset / sizeof(void*)] = empty_string;
    }
    for (size_t word = 0; word < expected.size(); ++word) {
      const void* actual;
      std::memcpy(&actual, bytes + word * sizeof(void*), sizeof actual);
      if (actual != expected[word]) {
        Fail(std::string(instance.name) + " at byte " +
             std::to_string(word * sizeof(void*)) + " holds " +
             HexAddress(reinterpret_cast<uintptr_t>(actual)) + ", expected " +
             HexAddress(reinterpret_cast<uintptr_t>(expected[word])));
      }
    }
  }
}

// The writable data that no relocation touches must read after load exactly
// as in the file: a byte that differs was written by an initialiser. The
// GOT is the loader's, and the RELRO range is read-only by the time
// initialisers run.
void CheckWritableDataUnchanged(const ElfFile& elf, const Loaded& lib) {
  uint64_t relro_begin = 0;
  uint64_t relro_end = 0;
  for (const Elf64_Phdr& segment : elf.segments()) {
    if (segment.p_type == PT_GNU_RELRO) {
      relro_begin = segment.p_vaddr;
      relro_end = segment.p_vaddr + segment.p_memsz;
    }
  }
  std::set<uint64_t> relocated;
  for (const Relocation& relocation : elf.relocations()) {
    for (uint64_t i = 0; i < 8; ++i) relocated.insert(relocation.offset + i);
  }
  uint64_t compared = 0;
  std::string last_reported;
  for (const Elf64_Shdr& section : elf.sections()) {
    const std::string name = elf.SectionName(section);
    if ((section.sh_flags & (SHF_ALLOC | SHF_WRITE)) !=
            (SHF_ALLOC | SHF_WRITE) ||
        name == ".got" || name == ".got.plt") {
      continue;
    }
    for (uint64_t i = 0; i < section.sh_size; ++i) {
      const uint64_t address = section.sh_addr + i;
      if ((address >= relro_begin && address < relro_end) ||
          relocated.count(address) != 0) {
        continue;
      }
      const unsigned char in_file =
          section.sh_type == SHT_NOBITS ? 0 : *elf.at(section.sh_offset + i);
      // The loader gives the load bias as an integer, not a pointer.
      const unsigned char in_memory =
          *reinterpret_cast<const unsigned char*>(  // NOLINT(*-int-to-ptr)
              lib.bias + address);
      ++compared;
      if (in_file == in_memory) continue;
      // One report per symbol is enough.
      std::string symbol = elf.NameAt(address);
      symbol = symbol.substr(0, symbol.find('+'));
      if (symbol != last_reported) {
        Fail("written at load: " + name + " " + elf.NameAt(address));
      }
      last_reported = symbol;
    }
  }
  std::printf("writable data unchanged by load: %llu bytes compared\n",
              static_cast<unsigned long long>(compared));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s LIBRARY COMPILER_ID\n", argv[0]);
    return 2;
  }
  const char* path = argv[1];
  const bool built_by_gcc = std::strcmp(argv[2], "GNU") == 0;

  ElfFile elf;
  if (!elf.Load(path)) {
    std::fprintf(stderr, "FAIL: %s is not a readable ELF64 LE file\n", path);
    return 1;
  }
  if (!elf.has_symbols()) {
    std::fprintf(stderr, "FAIL: %s has no symbol table (stripped?)\n", path);
    return 1;
  }
  const int units = CheckInitialiserArrays(elf);

  RealAtExit();  // resolved before recording starts
  g_recording = true;
  void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  g_recording = false;
  if (handle == nullptr) {
    std::fprintf(stderr, "FAIL: dlopen: %s\n", dlerror());
    return 1;
  }
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) {
    std::fprintf(stderr, "FAIL: dlinfo: %s\n", dlerror());
    return 1;
  }
  Loaded lib{&elf, handle, static_cast<uintptr_t>(map->l_addr), UINTPTR_MAX, 0};
  for (const Elf64_Phdr& segment : elf.segments()) {
    if (segment.p_type != PT_LOAD) continue;
    lib.begin = std::min<uintptr_t>(lib.begin, lib.bias + segment.p_vaddr);
    lib.end = std::max<uintptr_t>(lib.end,
                                  lib.bias + segment.p_vaddr + segment.p_memsz);
  }

  // Nothing in the library has been called yet, beyond what the loader ran.
  CheckDefaultInstances(lib);
  CheckWritableDataUnchanged(elf, lib);
  CheckRegistrations(lib, units, built_by_gcc);

  if (dlclose(handle) != 0) {
    std::fprintf(stderr, "FAIL: dlclose: %s\n", dlerror());
    ++g_failures;
  }
  if (g_failures != 0) {
    std::fprintf(stderr, "%d load-time check(s) failed\n", g_failures);
    return 1;
  }
  std::printf("load-time behaviour as expected (%s build)\n", argv[2]);
  return 0;
}
