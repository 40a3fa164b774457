// CLAP's preset-discovery factory and preset-load extension.
#pragma once

#include <cstddef>
#include <cstdint>

#include "clap/abi/core.h"

extern "C" {

// One 64-bit time type, used for soundpack release times and for preset creation and modification
// times.
typedef std::uint64_t clap_timestamp;

// Names a plug-in by an ABI string and an id within it; passed to the receiver's add_plugin_id.
struct clap_universal_plugin_id {
    const char* abi;
    const char* id;
};

// Declared to the indexer so the host learns which file extension the provider reads.
struct clap_preset_discovery_filetype {
    const char* name;
    const char* description;
    const char* file_extension;
};

// flags and kind are 32-bit values between pointers, so each is padded to 8 bytes: name at 8, kind
// at 16, location at 24, 32 in all. kind is one of the kClapPresetLocation values, and flags takes
// kClapPresetIs bits.
struct clap_preset_discovery_location {
    std::uint32_t flags;
    const char* name;
    std::uint32_t kind;
    const char* location;
};

// After the 4-byte flags and their padding, six string pointers run from 8 to 56, and the 64-bit
// timestamp at 56 ends the struct at 64.
struct clap_preset_discovery_soundpack {
    std::uint32_t flags;
    const char* id;
    const char* name;
    const char* description;
    const char* homepage_url;
    const char* vendor;
    const char* image_path;
    clap_timestamp release_timestamp;
};

// Returned by the factory's get_descriptor; its id is what create takes as provider_id.
struct clap_preset_discovery_provider_descriptor {
    clap_version version;
    const char* id;
    const char* name;
    const char* vendor;
};

// The host's sink for get_metadata. For each preset found, the provider calls begin_preset with
// its name and load key, then the set and add calls, which describe that preset until the next
// begin_preset. receiver_data is the host's context for these callbacks.
struct clap_preset_discovery_metadata_receiver {
    void* receiver_data;
    // [any] one thread at a time
    void (*on_error)(const clap_preset_discovery_metadata_receiver* receiver, std::int32_t os_error,
                     const char* error_message);
    // [any] one thread at a time
    bool (*begin_preset)(const clap_preset_discovery_metadata_receiver* receiver, const char* name,
                         const char* load_key);
    // [any] one thread at a time
    void (*add_plugin_id)(const clap_preset_discovery_metadata_receiver* receiver,
                          const clap_universal_plugin_id* plugin_id);
    // [any] one thread at a time
    void (*set_soundpack_id)(const clap_preset_discovery_metadata_receiver* receiver, const char* soundpack_id);
    // [any] one thread at a time
    void (*set_flags)(const clap_preset_discovery_metadata_receiver* receiver, std::uint32_t flags);
    // [any] one thread at a time
    void (*add_creator)(const clap_preset_discovery_metadata_receiver* receiver, const char* creator);
    // [any] one thread at a time
    void (*set_description)(const clap_preset_discovery_metadata_receiver* receiver, const char* description);
    // [any] one thread at a time
    void (*set_timestamps)(const clap_preset_discovery_metadata_receiver* receiver, clap_timestamp creation_time,
                           clap_timestamp modification_time);
    // [any] one thread at a time
    void (*add_feature)(const clap_preset_discovery_metadata_receiver* receiver, const char* feature);
    // [any] one thread at a time
    void (*add_extra_info)(const clap_preset_discovery_metadata_receiver* receiver, const char* key, const char* value);
};

// Made by the factory's create, given an indexer. The host calls init before anything else and
// destroy last; between them, get_metadata reads one location of a kClapPresetLocation kind and
// reports what it finds to the receiver. provider_data belongs to the provider.
struct clap_preset_discovery_provider {
    const clap_preset_discovery_provider_descriptor* desc;
    void* provider_data;
    // [any] one thread at a time
    bool (*init)(const clap_preset_discovery_provider* provider);
    // [any] one thread at a time
    void (*destroy)(const clap_preset_discovery_provider* provider);
    // [any] one thread at a time
    bool (*get_metadata)(const clap_preset_discovery_provider* provider, std::uint32_t location_kind,
                         const char* location, const clap_preset_discovery_metadata_receiver* metadata_receiver);
    // [any] one thread at a time
    const void* (*get_extension)(const clap_preset_discovery_provider* provider, const char* extension_id);
};

// The host's side, handed to create: the provider declares its filetypes, locations and soundpacks
// through it.
struct clap_preset_discovery_indexer {
    clap_version version;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version_text;
    void* indexer_data;
    // [any] one thread at a time
    bool (*declare_filetype)(const clap_preset_discovery_indexer* indexer,
                             const clap_preset_discovery_filetype* filetype);
    // [any] one thread at a time
    bool (*declare_location)(const clap_preset_discovery_indexer* indexer,
                             const clap_preset_discovery_location* location);
    // [any] one thread at a time
    bool (*declare_soundpack)(const clap_preset_discovery_indexer* indexer,
                              const clap_preset_discovery_soundpack* soundpack);
    // [any] one thread at a time
    const void* (*get_extension)(const clap_preset_discovery_indexer* indexer, const char* extension_id);
};

// Looked up from the entry under kClapPresetDiscoveryFactoryId or its compat id; count and
// get_descriptor list providers by index, and create builds the one whose descriptor id matches
// provider_id.
struct clap_preset_discovery_factory {
    // [any]
    std::uint32_t (*count)(const clap_preset_discovery_factory* factory);
    // [any]
    const clap_preset_discovery_provider_descriptor* (*get_descriptor)(const clap_preset_discovery_factory* factory,
                                                                       std::uint32_t index);
    // [any]
    const clap_preset_discovery_provider* (*create)(const clap_preset_discovery_factory* factory,
                                                    const clap_preset_discovery_indexer* indexer,
                                                    const char* provider_id);
};

// The host asks the plug-in to load a preset found by discovery, naming it by the same location
// kind, location and load key that were reported.
struct clap_plugin_preset_load {
    // [main]
    bool (*from_location)(const clap_plugin* plugin, std::uint32_t location_kind, const char* location,
                          const char* load_key);
};

// The plug-in reports back with those same three keys: loaded on success, or on_error with an OS
// error code and a message on failure.
struct clap_host_preset_load {
    // [main]
    void (*on_error)(const clap_host* host, std::uint32_t location_kind, const char* location, const char* load_key,
                     std::int32_t os_error, const char* msg);
    // [main]
    void (*loaded)(const clap_host* host, std::uint32_t location_kind, const char* location, const char* load_key);
};

}  // extern "C"

// The entry maps both the final and the draft id to the same factory, so hosts of either kind find
// it.
inline constexpr const char* kClapPresetDiscoveryFactoryId = "clap.preset-discovery-factory/2";
inline constexpr const char* kClapPresetDiscoveryFactoryIdCompat = "clap.preset-discovery-factory/draft-2";
// The extension ids for clap_plugin_preset_load, current and draft.
inline constexpr const char* kClapExtPresetLoad = "clap.preset-load/2";
inline constexpr const char* kClapExtPresetLoadCompat = "clap.preset-load.draft/2";

// Values for a location's kind and for get_metadata's location_kind: a file path, or presets held
// inside the plug-in itself.
enum : std::uint32_t {
    kClapPresetLocationFile = 0,
    kClapPresetLocationPlugin = 1,
};

// Bits for location, soundpack and set_flags flags; factory content marked as a favourite is 1 | 8
// = 9.
enum : std::uint32_t {
    kClapPresetIsFactoryContent = 1,
    kClapPresetIsUserContent = 2,
    kClapPresetIsDemoContent = 4,
    kClapPresetIsFavorite = 8,
};

// Each assert pins a byte offset that a separately compiled host also uses; a failed one stops the
// build rather than letting fields be read at the wrong place.
static_assert(sizeof(clap_universal_plugin_id) == 16 && offsetof(clap_universal_plugin_id, id) == 8);
static_assert(sizeof(clap_preset_discovery_filetype) == 24);
static_assert(offsetof(clap_preset_discovery_filetype, description) == 8);
static_assert(offsetof(clap_preset_discovery_filetype, file_extension) == 16);
static_assert(sizeof(clap_preset_discovery_location) == 32);
static_assert(offsetof(clap_preset_discovery_location, name) == 8);
static_assert(offsetof(clap_preset_discovery_location, kind) == 16);
static_assert(offsetof(clap_preset_discovery_location, location) == 24);
static_assert(sizeof(clap_preset_discovery_soundpack) == 64);
static_assert(offsetof(clap_preset_discovery_soundpack, id) == 8);
static_assert(offsetof(clap_preset_discovery_soundpack, name) == 16);
static_assert(offsetof(clap_preset_discovery_soundpack, description) == 24);
static_assert(offsetof(clap_preset_discovery_soundpack, homepage_url) == 32);
static_assert(offsetof(clap_preset_discovery_soundpack, vendor) == 40);
static_assert(offsetof(clap_preset_discovery_soundpack, image_path) == 48);
static_assert(offsetof(clap_preset_discovery_soundpack, release_timestamp) == 56);
// The 16 bytes before id hold version and any padding; three string pointers at 16, 24 and 32 end
// the struct at 40.
static_assert(sizeof(clap_preset_discovery_provider_descriptor) == 40);
static_assert(offsetof(clap_preset_discovery_provider_descriptor, id) == 16);
static_assert(offsetof(clap_preset_discovery_provider_descriptor, name) == 24);
static_assert(offsetof(clap_preset_discovery_provider_descriptor, vendor) == 32);
// receiver_data at 0 and ten function pointers at 8 through 80 make 88 bytes.
static_assert(sizeof(clap_preset_discovery_metadata_receiver) == 88);
static_assert(offsetof(clap_preset_discovery_metadata_receiver, on_error) == 8);
static_assert(offsetof(clap_preset_discovery_metadata_receiver, begin_preset) == 16);
static_assert(offsetof(clap_preset_discovery_metadata_receiver, add_plugin_id) == 24);
static_assert(offsetof(clap_preset_discovery_metadata_receiver, set_soundpack_id) == 32);
static_assert(offsetof(clap_preset_discovery_metadata_receiver, set_flags) == 40);
static_assert(offsetof(clap_preset_discovery_metadata_receiver, add_creator) == 48);
static_assert(offsetof(clap_preset_discovery_metadata_receiver, set_description) == 56);
static_assert(offsetof(clap_preset_discovery_metadata_receiver, set_timestamps) == 64);
static_assert(offsetof(clap_preset_discovery_metadata_receiver, add_feature) == 72);
static_assert(offsetof(clap_preset_discovery_metadata_receiver, add_extra_info) == 80);
static_assert(sizeof(clap_preset_discovery_provider) == 48);
static_assert(offsetof(clap_preset_discovery_provider, provider_data) == 8);
static_assert(offsetof(clap_preset_discovery_provider, init) == 16);
static_assert(offsetof(clap_preset_discovery_provider, destroy) == 24);
static_assert(offsetof(clap_preset_discovery_provider, get_metadata) == 32);
static_assert(offsetof(clap_preset_discovery_provider, get_extension) == 40);
// The 16 bytes before name hold version and any padding; the four strings and indexer_data fill 16
// to 56, and four function pointers end the struct at 88.
static_assert(sizeof(clap_preset_discovery_indexer) == 88);
static_assert(offsetof(clap_preset_discovery_indexer, name) == 16);
static_assert(offsetof(clap_preset_discovery_indexer, vendor) == 24);
static_assert(offsetof(clap_preset_discovery_indexer, url) == 32);
static_assert(offsetof(clap_preset_discovery_indexer, version_text) == 40);
static_assert(offsetof(clap_preset_discovery_indexer, indexer_data) == 48);
static_assert(offsetof(clap_preset_discovery_indexer, declare_filetype) == 56);
static_assert(offsetof(clap_preset_discovery_indexer, declare_location) == 64);
static_assert(offsetof(clap_preset_discovery_indexer, declare_soundpack) == 72);
static_assert(offsetof(clap_preset_discovery_indexer, get_extension) == 80);
static_assert(sizeof(clap_preset_discovery_factory) == 24);
static_assert(offsetof(clap_preset_discovery_factory, get_descriptor) == 8);
static_assert(offsetof(clap_preset_discovery_factory, create) == 16);
static_assert(sizeof(clap_plugin_preset_load) == 8);
static_assert(sizeof(clap_host_preset_load) == 16 && offsetof(clap_host_preset_load, loaded) == 8);
