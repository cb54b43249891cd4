#version 450 core
// The pixel stage of draws made without a pixel shader. The layer compiles it
// once for each combination of texture-stage states it meets, defining
// FIXED_STAGES, the number of textured stages that run (0 to 2), and for each
// of them FIXED_SAMPLERi and FIXED_COORDi (its texture and coordinates) and
// FIXED_COLOURi and FIXED_ALPHAi: ivec3 (operation, argument 1, argument 2)
// with the operations SELECTARG1 2, SELECTARG2 3 and MODULATE 4 (1 for alpha:
// keep the current alpha) over the arguments DIFFUSE 0, CURRENT 1 and
// TEXTURE 2. Every choice is a constant, so only the code of the stages in
// use is left. Stages run up to the first disabled one; a stage without a
// texture passes the current colour through, so untextured draws show the
// vertex colour and alpha. Without the defines it is the device's default
// state. The layer appends the alpha test.
in vec4 v_Color0;
in vec4 v_TexCoord0;
in vec4 v_TexCoord1;

layout(binding = 0) uniform sampler2D s_Stage0;
layout(binding = 1) uniform sampler2D s_Stage1;
layout(location = 0) out vec4 o_Color;

#ifndef FIXED_STAGES
#define FIXED_STAGES 1
#define FIXED_SAMPLER0 s_Stage0
#define FIXED_COORD0 v_TexCoord0
#define FIXED_COLOUR0 ivec3(4, 2, 1)
#define FIXED_ALPHA0 ivec3(2, 2, 1)
#endif

vec4 stageArgument(int source, vec4 current, vec4 texel) {
    return source == 1 ? current : source == 2 ? texel : v_Color0;
}

vec4 stageOperation(int op, vec4 a, vec4 b) {
    return op == 2 ? a : op == 3 ? b : a * b;
}

vec4 runStage(vec4 current, vec4 texel, ivec3 colour, ivec3 alpha) {
    vec3 rgb = stageOperation(colour.x, stageArgument(colour.y, current, texel),
                              stageArgument(colour.z, current, texel)).rgb;
    float a = alpha.x == 1 ? current.a
                           : stageOperation(alpha.x, stageArgument(alpha.y, current, texel),
                                            stageArgument(alpha.z, current, texel)).a;
    return vec4(rgb, a);
}

void main() {
    vec4 current = v_Color0;
#if FIXED_STAGES > 0
    current = runStage(current, texture(FIXED_SAMPLER0, FIXED_COORD0.xy), FIXED_COLOUR0, FIXED_ALPHA0);
#endif
#if FIXED_STAGES > 1
    current = runStage(current, texture(FIXED_SAMPLER1, FIXED_COORD1.xy), FIXED_COLOUR1, FIXED_ALPHA1);
#endif
    o_Color = current;
}
