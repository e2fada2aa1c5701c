// The Lua class time: durations and time stamps of whole seconds and nanoseconds.
#include "binding/foundation/foundation_types.h"
#include "binding/runtime/class_declaration.h"

#include <cstdint>

namespace vx::binding {
namespace {

// A float holds each whole second only up to 16,777,216; past that, neighbouring seconds start to
// share a value. FromParts takes integers and so avoids this rounding.
time *FromSeconds(float seconds) { return new time(seconds); }
time *FromParts(int seconds, int nanoseconds) { return new time(seconds, nanoseconds); }

// Both fields scaled in single precision, then normalised.
time Scaled(const time &t, float factor) { return time::from_sec_ns(float(t.sec) * factor, float(t.ns) * factor); }
// Multiplies by the reciprocal, so the factor is rounded once before Scaled rounds each product
// again. For 10 s and 0 ns divided by 4, the factor is 0.25 and from_sec_ns receives 2.5 and 0.
time Divided(const time &t, float divisor) { return Scaled(t, 1.0f / divisor); }

// Scripts get the counter's low 32 bits: a Lua number holds them exactly.
uint32_t NowMs() { return uint32_t(time::now_ms()); }
// The low 32 bits start again from 0 after 4,294,967,296 microseconds, about 71.6 minutes; those
// of NowMs last about 49.7 days. A difference taken across the turn comes out negative in Lua:
// from 4294967000 to 704 it is -4294966296, and adding 4294967296 gives the true 1000. This works
// only for spans shorter than one turn.
uint32_t NowUs() { return uint32_t(time::now_us()); }

// The interface names the object of the scaling operators as mutable and its operand as const.
using ScaleTexts = Spell<0, "vx::time *">;

using TimeClass = Class<time,
                        Constructors<Args<>,
                                     Form<&FromSeconds, Spell<0, "float const">>,
                                     Form<&FromParts, Spell<0, "int const">, Spell<1, "int const">>>,
                        Operator<"__add", (&time::operator+)>,
                        Operator<"__sub", (&time::operator-)>,
                        Operator<"__mul", &Scaled, ScaleTexts>,
                        Operator<"__div", &Divided, ScaleTexts>,
                        Operator<"__eq", (&time::operator==)>,
                        Operator<"__lt", (&time::operator<)>,
                        Operator<"__le", (&time::operator<=)>,
                        Method<"abs", &time::abs>,
                        Method<"get_sec", &time::get_sec>,
                        Method<"get_ns", &time::get_ns>,
                        Method<"to_day", &time::to_day>,
                        Method<"to_hour", &time::to_hour>,
                        Method<"to_min", &time::to_min>,
                        Method<"to_sec", &time::to_sec>,
                        Method<"to_ms", &time::to_ms>,
                        Method<"to_us", &time::to_us>,
                        Method<"to_ns", &time::to_ns>,
                        Method<"set_sec", Pick<void(float)>(&time::set_sec)>,
                        Method<"set_ms", &time::set_ms>,
                        Method<"set_ns", &time::set_ns>,
                        Method<"normalized", &time::normalized>,
                        Static<"from_sec", &time::from_sec>,
                        Static<"from_ms", &time::from_ms>,
                        Static<"from_us", &time::from_us>,
                        Static<"from_ns", &time::from_ns>,
                        Static<"now", &time::now>,
                        Static<"now_ms", &NowMs>,
                        Static<"now_us", &NowUs>,
                        StaticValue<"Inf", &time::Inf>,
                        StaticValue<"Zero", &time::Zero>>;

} // namespace

// TimeClass is local to the unnamed namespace, so other code reaches the class through this
// reference and need not see the member list.
ClassRecord &time_class = TimeClass::record;

} // namespace vx::binding
