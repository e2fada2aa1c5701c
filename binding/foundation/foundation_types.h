/*
 * Gives the foundation's C++ types their spellings and Lua class names, and declares the class
 * records and function groups that foundation_part.cpp gathers into one table. A class file needs
 * the Bound specialization from here before it instantiates Class<...>. A new class therefore
 * takes three steps: a specialization and a record declaration in this header, and an entry in the
 * classes array of foundation_part.cpp.
 */
#pragma once

// The bound types of the engine's foundation: time stamps and the frame clock.

#include "binding/runtime/bound_type.h"
#include "binding/runtime/class_record.h"
#include "engine/foundation/clock.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/signal.h"
#include "engine/foundation/string.h"
#include "engine/foundation/time.h"

template <> struct vx::binding::Bound<vx::time> : BoundAs<vx::time, "vx::time", "time"> {};
template <> struct vx::binding::Bound<vx::Clock> : BoundAs<vx::Clock, "vx::Clock", "Clock"> {};
// Also serves as a base for other areas: font_types.h includes this header and names shared_object
// as the base of RasterFont.
template <>
struct vx::binding::Bound<vx::shared_object> : BoundAs<vx::shared_object, "vx::shared_object", "shared_object"> {};
// A template instantiation is no Lua identifier, so it gets a plain class name beside its C++
// spelling.
template <>
struct vx::binding::Bound<vx::Signal1<vx::string>>
    : BoundAs<vx::Signal1<vx::string>, "vx::Signal1< vx::string >", "StringSignal"> {};

namespace vx::binding {

// Each reference is bound in the source file of its class; clock_class, for instance, in
// clock.cpp.
extern ClassRecord &time_class;
extern ClassRecord &clock_class;
extern ClassRecord &shared_object_class;
extern ClassRecord &string_signal_class;

} // namespace vx::binding

// Bit sets, texts, containers, shared objects and the task scheduler.
#include "engine/foundation/array.h"
#include "engine/foundation/bitflag.h"
#include "engine/foundation/list.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/foundation/vector.h"
#include "engine/task_system/task_system.h"

// BitflagMembers picks between its set and value forms by testing whether an argument converts to
// this type.
template <>
struct vx::binding::Bound<vx::bitflag<int>> : BoundAs<vx::bitflag<int>, "vx::bitflag< int >", "IntBitflag"> {};
template <> struct vx::binding::Bound<vx::string> : BoundAs<vx::string, "vx::string", "string"> {};
// Each instantiation is a C++ type of its own, so a list, a vector and an array of strings need
// three entries and three Lua names.
template <>
struct vx::binding::Bound<vx::list<vx::string>>
    : BoundAs<vx::list<vx::string>, "vx::list< vx::string >", "StringList"> {};
template <>
struct vx::binding::Bound<vx::vector<vx::string>>
    : BoundAs<vx::vector<vx::string>, "vx::vector< vx::string >", "StringVector"> {};
template <>
struct vx::binding::Bound<vx::array<vx::string>>
    : BoundAs<vx::array<vx::string>, "vx::array< vx::string >", "StringArray"> {};
template <> struct vx::binding::Bound<vx::array<int>> : BoundAs<vx::array<int>, "vx::array< int >", "IntArray"> {};
template <>
struct vx::binding::Bound<vx::array<float>> : BoundAs<vx::array<float>, "vx::array< float >", "FloatArray"> {};
template <>
struct vx::binding::Bound<vx::array<short>> : BoundAs<vx::array<short>, "vx::array< short >", "ShortArray"> {};
// The spelling shortens unsigned char to uchar, as the Spell arguments of the document writer do;
// uint and ushort below follow the same pattern.
template <>
struct vx::binding::Bound<vx::array<unsigned char>>
    : BoundAs<vx::array<unsigned char>, "vx::array< uchar >", "UByteArray"> {};
template <>
struct vx::binding::Bound<vx::array<unsigned int>>
    : BoundAs<vx::array<unsigned int>, "vx::array< uint >", "UIntArray"> {};
template <>
struct vx::binding::Bound<vx::array<unsigned short>>
    : BoundAs<vx::array<unsigned short>, "vx::array< ushort >", "UShortArray"> {};
template <> struct vx::binding::Bound<vx::task_system> : BoundAs<vx::task_system, "vx::task_system", "task_system"> {};

namespace vx::binding {

extern ClassRecord &int_bitflag_class;
extern ClassRecord &string_class;
extern ClassRecord &task_system_class;
// The empty containers a script can make (and pass nowhere).
extern ClassRecord *const container_classes[9];

// The module functions and constants of the foundation, one group per source file.
extern const NamespaceRecord log_functions;
// The groups are const, so the file defining one must include this declaration first to make it
// visible to foundation_part.cpp.
extern const NamespaceRecord system_functions;
extern const NamespaceRecord crash_functions;
extern const NamespaceRecord task_functions;
extern const NamespaceRecord shared_object_functions;

} // namespace vx::binding
