/*
 * Checks the data model of a shader program: surface flags, a counted table of variables, and
 * variants that list the variables passed between stages. Variants are filled directly with
 * FindOrAddVariable or by parsing a short source. The tests then look at which objects stay the
 * same and which are copied when variables are imported or a variant is cloned.
 */
#include "engine/renderer/shader_language/core_shader.h"

#include "tests/engine/foundation/recorded_log.h"

#include <gtest/gtest.h>

namespace {

using namespace vx::core;
using vx::test::Text;

TEST(CoreShader, ANewProgramIsEmptyWithShadowsOn) {
	vx::shared_ptr<Shader> shader(new Shader);
	// The two bits set are the shadow flags; every other surface flag starts cleared.
	EXPECT_EQ(shader->surface, 0xC000);
	EXPECT_EQ(shader->alpha_threshold, 128);
	EXPECT_EQ(shader->variants.size(), 0u);
	EXPECT_GE(shader->variants.capacity(), 4u);
	ASSERT_TRUE(shader->variables);
	EXPECT_EQ(shader->variables->variables.size(), 0u);
	EXPECT_TRUE(shader->name.empty());
}

TEST(CoreShader, FindOrAddKeepsTheFirstRecordAndItsType) {
	ShaderVariant variant;
	ShaderStageVariable *uv = variant.FindOrAddVariable("v_uv", ShaderVector2);
	// Index 0 is the vertex stage and 1 the pixel stage, so a new variable leaves the first and
	// enters the second by default.
	EXPECT_EQ(uv->direction[0], ShaderStageVariable::Out);
	EXPECT_EQ(uv->direction[1], ShaderStageVariable::In);
	// Asking again with vec4 returns the same record and does not change its type from vec2.
	EXPECT_EQ(variant.FindOrAddVariable("v_uv", ShaderVector4), uv);
	EXPECT_EQ(uv->type, ShaderVector2);
	variant.FindOrAddVariable("v_color", ShaderVector4);
	ASSERT_EQ(variant.variables.size(), 2u);
	EXPECT_EQ(Text(variant.variables[1]->name), "v_color");
}

TEST(CoreShader, ImportAddsMissingVariablesAndCopiesDirections) {
	ShaderVariant source, target;
	// Both directions are turned away from their defaults, so a copied direction can be told from
	// a fresh one.
	source.FindOrAddVariable("a", ShaderFloat)->direction[1] = ShaderStageVariable::Out;
	source.FindOrAddVariable("b", ShaderVector3)->direction[0] = ShaderStageVariable::In;
	target.FindOrAddVariable("b", ShaderInt);
	// "b" exists already: it keeps its int type and its place but takes the direction of the
	// source. "a" is missing and is added behind it.
	target.ImportVariables(source);
	ASSERT_EQ(target.variables.size(), 2u);
	EXPECT_EQ(Text(target.variables[0]->name), "b");
	EXPECT_EQ(target.variables[0]->type, ShaderInt);
	EXPECT_EQ(target.variables[0]->direction[0], ShaderStageVariable::In);
	EXPECT_EQ(Text(target.variables[1]->name), "a");
	EXPECT_EQ(target.variables[1]->direction[1], ShaderStageVariable::Out);
}

TEST(CoreShader, CloneVariantSharesTheTableAndCopiesTheVariant) {
	vx::shared_ptr<Shader> shader(new Shader);
	shader->name = "two.isl";
	ASSERT_TRUE(shader->Parse("in { float t = 1; } variant { vertex { source %{a%} } } "
	                          "variant { vertex { out { vec2 uv; } source %{b%} } pixel { global %{g%} } }"));
	ASSERT_EQ(shader->variants.size(), 2u);

	vx::shared_ptr<Shader> target(new Shader);
	shader->CloneVariant(*target, 1);
	EXPECT_EQ(Text(target->name), "two.isl");
	// The same table object, not a copy: a variable added through one program shows up in the
	// other.
	EXPECT_EQ(target->variables.get(), shader->variables.get());
	ASSERT_EQ(target->variants.size(), 1u);
	const ShaderVariant &copy = *target->variants[0];
	EXPECT_NE(&copy, shader->variants[1]);
	EXPECT_EQ(Text(copy.source[0]), "b\n");
	EXPECT_EQ(Text(copy.global[1]), "g\n");
	ASSERT_EQ(copy.variables.size(), 1u);
	// Stage variables are copied one by one, so changing those of the clone leaves the original
	// variant alone.
	EXPECT_NE(copy.variables[0], shader->variants[1]->variables[0]);
	EXPECT_EQ(Text(copy.variables[0]->name), "uv");

	// Earlier variants of the target stay; the table reference moves.
	shader->CloneVariant(*target, 0);
	EXPECT_EQ(target->variants.size(), 2u);
	// One reference from each program; cloning twice into the same target does not add a third.
	EXPECT_EQ(shader->variables->get_refcount(), 2);
}

} // namespace
