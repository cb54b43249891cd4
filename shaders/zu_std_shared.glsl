#version 450 core
// Put in front of both stages of the standard shader (zu_std_vs.glsl,
// zu_std_ps.glsl): the version, the options' values of the default variant,
// the shorthands both stages test, the records of their uniforms and the
// helpers both stages compute with.

// Without the defines (a plain compile) the text is the default variant:
// every option 0 and no texture map.
#ifndef ZUD_OPT_TEX_NORMAL
#define ZUD_OPT_TEX_NORMAL -1
#endif
#ifndef ZUD_OPT_TEX_BASE
#define ZUD_OPT_TEX_BASE -1
#endif
#ifndef ZUD_OPT_TEX_DECAL
#define ZUD_OPT_TEX_DECAL -1
#endif
#ifndef ZUD_OPT_TEX_DECAL2
#define ZUD_OPT_TEX_DECAL2 -1
#endif
#ifndef ZUD_OPT_TEX_DECAL3
#define ZUD_OPT_TEX_DECAL3 -1
#endif
#ifndef ZUD_OPT_TEX_SPECULAR
#define ZUD_OPT_TEX_SPECULAR -1
#endif
#ifndef ZUD_OPT_TEX_SHININESS
#define ZUD_OPT_TEX_SHININESS -1
#endif
#ifndef ZUD_OPT_TEX_DUALPARABOLOID
#define ZUD_OPT_TEX_DUALPARABOLOID -1
#endif
#ifndef ZUD_OPT_TEX_ENVMASK
#define ZUD_OPT_TEX_ENVMASK -1
#endif
#ifndef ZUD_OPT_TEX_MODULATE
#define ZUD_OPT_TEX_MODULATE -1
#endif
#ifndef ZUD_OPT_TEX_ADD
#define ZUD_OPT_TEX_ADD -1
#endif
#ifndef ZUD_OPT_TEX_OPACITY
#define ZUD_OPT_TEX_OPACITY -1
#endif
#ifndef ZUD_OPT_TEX_USER1
#define ZUD_OPT_TEX_USER1 -1
#endif
#ifndef ZUD_OPT_TEX_USER2
#define ZUD_OPT_TEX_USER2 -1
#endif
#ifndef ZUD_OPT_TEX_USER3
#define ZUD_OPT_TEX_USER3 -1
#endif
#ifndef ZUD_OPT_TEX_USER4
#define ZUD_OPT_TEX_USER4 -1
#endif
#ifndef ZUD_OPT_TEX_USER5
#define ZUD_OPT_TEX_USER5 -1
#endif
#ifndef ZUD_OPT_TEX_USER6
#define ZUD_OPT_TEX_USER6 -1
#endif
#ifndef ZUD_OPT_TEX_USER7
#define ZUD_OPT_TEX_USER7 -1
#endif
#ifndef ZUD_OPT_TEX_USER8
#define ZUD_OPT_TEX_USER8 -1
#endif
#ifndef ZUD_OPT_TEX_SHADOW
#define ZUD_OPT_TEX_SHADOW -1
#endif
#ifndef ZUD_OPT_TEX_SHADOW2
#define ZUD_OPT_TEX_SHADOW2 -1
#endif
#ifndef ZUD_OPT_TEX_SAMPLER2D1
#define ZUD_OPT_TEX_SAMPLER2D1 -1
#endif
#ifndef ZUD_OPT_TEX_SAMPLER2D2
#define ZUD_OPT_TEX_SAMPLER2D2 -1
#endif
#ifndef ZUD_OPT_TEX_SAMPLER3D1
#define ZUD_OPT_TEX_SAMPLER3D1 -1
#endif
#ifndef ZUD_OPT_TEX_SAMPLER3D2
#define ZUD_OPT_TEX_SAMPLER3D2 -1
#endif
#ifndef ZUD_OPT_TEX_SAMPLERCUBE1
#define ZUD_OPT_TEX_SAMPLERCUBE1 -1
#endif
#ifndef ZUD_OPT_TEX_SAMPLERCUBE2
#define ZUD_OPT_TEX_SAMPLERCUBE2 -1
#endif

// ---- shorthands ----
#define ZU_MAX_LIGHT (ZUD_PROF_MAX_PARALLEL_LIGHT + ZUD_PROF_MAX_POINT_LIGHT + ZUD_PROF_MAX_SPOT_LIGHT)
#define ZU_LIT (ZUD_OPT_LIGHTING != 0 && ZU_MAX_LIGHT > 0)
#define ZU_FOG (ZUD_PROF_FOG_MODEL != 0)
#define ZU_VERTEX_FOG (ZU_FOG && ZUD_PROF_FRAG_FOG == 0)
#define ZU_FRAG_PARALLEL (ZUD_OPT_NUM_FRAG_PARALLEL_LIGHT < ZUD_PROF_MAX_PARALLEL_LIGHT ? ZUD_OPT_NUM_FRAG_PARALLEL_LIGHT : ZUD_PROF_MAX_PARALLEL_LIGHT)
#define ZU_FRAG_POINT (ZUD_OPT_NUM_FRAG_POINT_LIGHT < ZUD_PROF_MAX_POINT_LIGHT ? ZUD_OPT_NUM_FRAG_POINT_LIGHT : ZUD_PROF_MAX_POINT_LIGHT)
#define ZU_PIXEL_LIGHTS (ZUD_OPT_LIGHTING != 0 && ZUD_OPT_FRAG_LIGHTING != 0)
#define ZU_SEPARATE_SPECULAR (ZU_LIT && ZUD_OPT_SPECULAR != 0 && ZUD_PROF_VTX_SPECULAR == 0)
#define ZU_TWOSIDED (ZUD_OPT_LIGHTING != 0 && ZUD_OPT_TWOSIDED_LIGHTING != 0)
// Maps that take no coordinate entry, and so the coordinate slots in use.
#define ZU_NONCOORD_MAPS (((ZUD_OPT_TEX_DUALPARABOLOID + 32) / 32) + ((ZUD_OPT_TEX_SHADOW + 32) / 32) + ((ZUD_OPT_TEX_SHADOW2 + 32) / 32) + ((ZUD_OPT_TEX_SAMPLER2D1 + 32) / 32) + ((ZUD_OPT_TEX_SAMPLER2D2 + 32) / 32) + ((ZUD_OPT_TEX_SAMPLER3D1 + 32) / 32) + ((ZUD_OPT_TEX_SAMPLER3D2 + 32) / 32) + ((ZUD_OPT_TEX_SAMPLERCUBE1 + 32) / 32) + ((ZUD_OPT_TEX_SAMPLERCUBE2 + 32) / 32))
#define ZU_COORD_MAPS (ZUD_OPT_MAX_TEXMAP - ZU_NONCOORD_MAPS)
#define ZU_COORD_VEC4S ((ZU_COORD_MAPS + 1) / 2)
// The pixel stage needs the view position and normal for these.
#define ZU_VIEW_VARYINGS (ZU_PIXEL_LIGHTS || (ZU_FOG && ZUD_PROF_FRAG_FOG != 0) || ZUD_OPT_TEX_DUALPARABOLOID >= 0 || ZUD_OPT_TEX_SHADOW >= 0 || ZUD_OPT_TEX_SAMPLER2D1 >= 0 || ZUD_OPT_TEX_SAMPLER2D2 >= 0 || ZUD_OPT_TEX_SAMPLER3D1 >= 0 || ZUD_OPT_TEX_SAMPLER3D2 >= 0 || ZUD_OPT_TEX_SAMPLERCUBE1 >= 0 || ZUD_OPT_TEX_SAMPLERCUBE2 >= 0 || ZUD_USER_PROFILE_DRAWOBJ_08 != 0)
#define ZU_FRAME_VARYINGS (ZUD_OPT_TANGENT_SPACE != 0 && ZU_VIEW_VARYINGS)
// A map's coordinate slot: its sampler index, less one after the dual-paraboloid map.
#define ZU_SLOT(tex) ((tex) - ((ZUD_OPT_TEX_DUALPARABOLOID >= 0 && ZUD_OPT_TEX_DUALPARABOLOID < (tex)) ? 1 : 0))

// ---- records of the uniforms ----
struct ZuMaterial {
    vec4 ambient;
    vec4 diffuse;
    vec4 specular;
    vec4 emission;
    float shininess;
};
struct ZuLight {
    vec4 ambient;
    vec4 diffuse;
    vec4 specular;
    vec4 position;
    vec4 halfVector;
    vec4 spotDirection;
    float spotExponent;
    float spotCutoff;
    float spotCosCutoff;
    float constantAttenuation;
    float linearAttenuation;
    float quadraticAttenuation;
};
struct ZuFog {
    vec4 color;
    float density;
    float start;
    float end;
    float scale;
};

// ---- helpers ----

// An infinite or huge scale, kept finite so that 0 * scale stays 0.
float zuFinite(float scale) { return clamp(scale, -1e30, 1e30); }

// A light's attenuation at distance d by its three factors.
float zuDistanceAttenuation(ZuLight light, float d) {
    return 1.0 / max(light.constantAttenuation + light.linearAttenuation * d +
                     light.quadraticAttenuation * d * d, 1e-6);
}

// 1 up to a fall-off's start, falling linearly to 0 at its end (scale is
// 1 / (end - start)).
float zuFallOff(float end, float scale, float d) {
    return clamp((end - d) * zuFinite(scale), 0.0, 1.0);
}

#if ZU_FOG
// The fog amount (unclamped) at view position p, by the fog model.
float zuFogAmount(ZuFog fog, vec3 p) {
#if ZUD_PROF_DISTANCE_FOG
    float d = length(p);
#else
    float d = -p.z;
#endif
#if ZUD_PROF_FOG_MODEL == 2
    return 1.0 - exp(-fog.density * d);
#elif ZUD_PROF_FOG_MODEL == 3
    return 1.0 - exp(-(fog.density * d) * (fog.density * d));
#else
    return (1.0 - zuFallOff(fog.end, fog.scale, d)) * fog.density;
#endif
}
#endif
