#version 450 core
// Put in front of both stages of the standard shader (zu_std_vs.glsl,
// zu_std_ps.glsl): the version and the options' values of the default variant.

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

