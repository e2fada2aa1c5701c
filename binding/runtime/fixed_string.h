#pragma once

// Texts built at compile time: template arguments of the binding's declarations, joined and
// rewritten into the texts that wrappers show, and kept in static storage.

#include <cstddef>

namespace vx::binding {

template <std::size_t N> struct FixedString {
	char text[N] = {};
	static constexpr std::size_t length = N - 1;

	constexpr FixedString() = default;
	constexpr FixedString(const char (&value)[N]) {
		for (std::size_t i = 0; i < N; ++i)
			text[i] = value[i];
	}
	constexpr bool operator==(const FixedString &) const = default;
	template <std::size_t M> constexpr bool Equals(const char (&other)[M]) const {
		if (M != N)
			return false;
		for (std::size_t i = 0; i < N; ++i)
			if (text[i] != other[i])
				return false;
		return true;
	}
	constexpr bool Empty() const { return N <= 1; }
};

// The texts one after the other.
template <FixedString... Parts> constexpr auto Join() {
	FixedString<(0 + ... + decltype(Parts)::length) + 1> result;
	std::size_t at = 0;
	auto append = [&](const auto &part) {
		for (std::size_t i = 0; i < part.length; ++i)
			result.text[at++] = part.text[i];
	};
	(append(Parts), ...);
	return result;
}

// The part after the last "::" (the whole text when there is none), without template arguments:
// "vx::core::LoadPlugins" gives "LoadPlugins", "vx::vector< vx::input::DeviceDesc >" gives "vector".
template <FixedString S> constexpr auto LastName() {
	constexpr auto bounds = [] {
		std::size_t begin = 0;
		std::size_t end = S.length;
		int depth = 0;
		for (std::size_t i = 0; i < S.length; ++i) {
			if (S.text[i] == '<' && depth++ == 0 && end == S.length)
				end = i;
			else if (S.text[i] == '>')
				--depth;
			else if (depth == 0 && i + 1 < S.length && S.text[i] == ':' && S.text[i + 1] == ':') {
				begin = i + 2;
				end = S.length;
			}
		}
		while (end > begin && S.text[end - 1] == ' ')
			--end;
		struct {
			std::size_t begin, end;
		} result{begin, end};
		return result;
	}();
	FixedString<bounds.end - bounds.begin + 1> result;
	for (std::size_t i = bounds.begin; i < bounds.end; ++i)
		result.text[i - bounds.begin] = S.text[i];
	return result;
}

// A qualified name without its template arguments: "vx::Rect< float >" gives "vx::Rect", the
// name its constructors carry.
template <FixedString S> constexpr auto TemplateName() {
	constexpr std::size_t end = [] {
		std::size_t at = 0;
		while (at < S.length && S.text[at] != '<')
			++at;
		while (at > 0 && S.text[at - 1] == ' ')
			--at;
		return at;
	}();
	FixedString<end + 1> result;
	for (std::size_t i = 0; i < end; ++i)
		result.text[i] = S.text[i];
	return result;
}

// The mangled spelling of a qualified type name's pointer type: "vx::Rect< float >" gives
// "_p_vx__RectT_float_t".
template <FixedString S> constexpr auto MangledPointerName() {
	constexpr auto spell = [](auto emit) {
		emit('_'), emit('p'), emit('_');
		for (std::size_t i = 0; i < S.length; ++i) {
			char c = S.text[i];
			if (c == ':' && i + 1 < S.length && S.text[i + 1] == ':') {
				emit('_'), emit('_');
				++i;
			} else if (c == '<') {
				emit('T'), emit('_');
			} else if (c == '>') {
				emit('_'), emit('t');
			} else if (c == ',') {
				emit('_');
			} else if (c != ' ') {
				emit(c);
			}
		}
	};
	constexpr std::size_t length = [&] {
		std::size_t n = 0;
		spell([&](char) { ++n; });
		return n;
	}();
	FixedString<length + 1> result;
	std::size_t at = 0;
	spell([&](char c) { result.text[at++] = c; });
	return result;
}

// A text in static storage, usable wherever a wrapper keeps a const char*.
template <FixedString S> struct StoredText { static constexpr auto value = S; };
template <FixedString S> inline constexpr const char *stored = StoredText<S>::value.text;

} // namespace vx::binding
