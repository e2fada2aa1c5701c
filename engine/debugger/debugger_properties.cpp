// The property editor over a reflected type's field table.
#include "engine/debugger/debugger_state.h"
#include "engine/debugger/debugger_windows.h"

#include "engine/foundation/string.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"
#include "engine/reflection/enum_cast.h"
#include "engine/reflection/type.h"
#include "engine/reflection/type_field.h"

#include <imgui.h>

#include <cstdio>

namespace vx {
namespace {

// Works on a copy: the field is read into a local, the widget edits that, and the field is set
// only when the widget reports a change. An untouched field is therefore not written back at every
// drawn frame.
template <class V, class Edit> void EditField(const TypeField &field, void *object, Edit edit) {
	V value{};
	field.Get(object, &value);
	if (edit(value))
		field.Set(object, &value);
}

// The combo over the enumeration's names; the current value's position, or none for a value the
// enumeration does not name.
void EditEnumField(const char *label, const TypeField &field, void *object) {
	const Type &type = *field.GetType();
	const EnumCast *cast = type.GetEnumCast();
	if (!cast)
		return;
	// The combo counts positions, not values, so both directions go through this table. With the
	// values 1, 2 and 4, a current 4 is shown as position 2, and picking position 1 writes 2.
	const Type::EnumMap &values = type.GetValues();
	const int current = cast->ToInt(field.Get(object));
	int position = -1;
	for (uint32_t i = 0; i < values.size() && position < 0; ++i)
		if (int(values.at(i).value) == current)
			position = int(i);
	// Kept so that picking the entry already shown does not set the field again.
	const int chosen = position;
	if (ImGui::Combo(label, &position, DebuggerEnumItemGetter, const_cast<Type::EnumMap *>(&values),
	                 int(values.size())) &&
	    position != chosen && position >= 0 && uint32_t(position) < values.size())
		field.Set(object, cast->FromInt(int(values.at(uint32_t(position)).value)));
}

} // namespace

// Edits go straight into the live object, which must be of the given type because the fields are
// read and written through it. A missing type or object draws nothing.
void DebuggerEditProperties(const Type *type, void *object) {
	if (!type || !object)
		return;
	const DebuggerTypes &known = GetDebuggerTypes();
	for (uint32_t i = 0; i < type->GetFieldCount(); ++i) {
		const TypeField *field = type->GetField(i);
		const Type *value_type = field ? field->GetType() : nullptr;
		if (!value_type)
			continue;
		const char *label = type->GetFieldName(i);
		if (!*label)
			label = "##unnamed";
		// The editor is chosen by comparing type pointers. A field whose type matches no branch
		// gets no widget.
		if (value_type == known.bool_type)
			EditField<bool>(*field, object, [&](bool &v) { return ImGui::Checkbox(label, &v); });
		else if (value_type == known.int_type)
			EditField<int>(*field, object, [&](int &v) { return ImGui::InputInt(label, &v, 1, 100); });
		else if (value_type == known.float_type)
			EditField<float>(*field, object, [&](float &v) { return ImGui::InputFloat(label, &v, 0, 0, "%.4f"); });
		else if (value_type == known.vector3_type)
			EditField<Vector3>(*field, object, [&](Vector3 &v) { return ImGui::InputFloat3(label, &v.x, "%.4f"); });
		else if (value_type == known.vector4_type)
			EditField<Vector4>(*field, object, [&](Vector4 &v) { return ImGui::InputFloat4(label, &v.x, "%.4f"); });
		else if (value_type == known.color_type)
			EditField<Color>(*field, object, [&](Color &v) { return ImGui::ColorEdit4(label, &v.r, 0); });
		else if (value_type->IsEnum())
			EditEnumField(label, *field, object);
		else if (value_type == known.string_type)
			EditField<string>(*field, object, [&](string &v) {
				// InputText edits a character array in place, so the string is copied out here,
				// and a new one is built only when the text has changed.
				char buffer[1024];
				std::snprintf(buffer, sizeof(buffer), "%s", v.text());
				if (!ImGui::InputText(label, buffer, sizeof(buffer)))
					return false;
				v = string(buffer);
				return true;
			});
	}
}

// Called back by the combo with a position, and with the value table as the list. A position
// outside the table answers false and leaves the text pointer alone.
bool DebuggerEnumItemGetter(void *list, int index, const char **text) {
	const auto *values = static_cast<const Type::EnumMap *>(list);
	if (!values || index < 0 || uint32_t(index) >= values->size())
		return false;
	*text = values->at(uint32_t(index)).key.text();
	return true;
}

} // namespace vx
