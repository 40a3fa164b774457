// A reference-counted object that implements a list of VST 3 interfaces: one
// vtable pointer per interface, queryInterface finding each of them and each
// interface they extend, the count starting at 1 and the object deleted when
// it falls to 0.
#pragma once

#include <atomic>
#include <type_traits>

#include "vst3/vst3_base.h"

namespace vst3 {

template <class Derived, class... Interfaces> class Object : public Interfaces... {
public:
    tresult VST3_API queryInterface(const TUID iid, void** obj) override
    {
        if (!obj)
            return kInvalidArgument;
        *obj = nullptr;
        if (!iid)
            return kNoInterface;
        void* found = nullptr;
        // The interfaces themselves, then what they extend.
        ((found = found ? found : exactly<Interfaces>(iid)), ...);
        if (!found)
            found = extended<IPluginFactory2>(iid);
        if (!found)
            found = extended<IPluginFactory>(iid);
        if (!found)
            found = extended<IPluginBase>(iid);
        if (!found)
            found = extended<FUnknown>(iid);
        if (!found)
            return kNoInterface;
        addRef();
        *obj = found;
        return kResultOk;
    }

    uint32 VST3_API addRef() override { return count.fetch_add(1, std::memory_order_relaxed) + 1; }

    uint32 VST3_API release() override
    {
        uint32 left = count.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0)
            Derived::destroy(static_cast<Derived*>(this));
        return left;
    }

    // What the last release does; a class may hide it with its own.
    static void destroy(Derived* object) { delete object; }

protected:
    Object() = default;
    ~Object() = default;

private:
    template <class I> void* exactly(const char* iid)
    {
        return I::kIid.matches(iid) ? static_cast<void*>(static_cast<I*>(this)) : nullptr;
    }

    // The first of the interfaces that extends Base, as a Base.
    template <class Base> void* extended(const char* iid)
    {
        if (!Base::kIid.matches(iid))
            return nullptr;
        void* found = nullptr;
        (([&] {
             if constexpr (std::is_base_of_v<Base, Interfaces>) {
                 if (!found)
                     found = static_cast<Base*>(static_cast<Interfaces*>(this));
             }
         }()),
         ...);
        return found;
    }

    std::atomic<uint32> count{1};
};

// Asks an object for an interface; null when it has none. The caller releases
// what it gets.
template <class I> I* queryAs(FUnknown* object)
{
    void* found = nullptr;
    if (!object || object->queryInterface(I::kIid.bytes, &found) != kResultOk)
        return nullptr;
    return static_cast<I*>(found);
}

}  // namespace vst3
