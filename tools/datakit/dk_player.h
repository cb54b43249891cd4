// datakit: the player's files. The model archives (a body model of a dozen
// nodes and a ball model, normal and super), their texture archives (one
// TXB and the images it names), and the motion archive whose member n is
// motion number n for every number the game's motion maps use.
#pragma once

#include <string>
#include <vector>

#include "tools/datakit/datakit.h"

// The body's nodes: root, hips, torso (node 2, the one the game captures),
// head, then arms and legs. The models are written in the play's model
// units: at its world scale (3.2) the body stands 27 pixels tall.
constexpr int DK_PLAYER_BODY_NODES = 12;

// Where the game loads them from, relative to the data root.
constexpr const char* DK_PLAYER_MODELS = "G_COM/PLY/VEL_MDL.KYB";
constexpr const char* DK_PLAYER_TEXTURES = "G_COM/PLY/VEL_TEX.KYB";
constexpr const char* DK_PLAYER_SUPER_MODELS = "G_COM/PLY/SVEL_MDL.KYB";
constexpr const char* DK_PLAYER_SUPER_TEXTURES = "G_COM/PLY/SVEL_TEX.KYB";
constexpr const char* DK_PLAYER_MOTIONS = "G_COM/PLY/VEL_MTN.KYB";

// The colours the models show (unlit): the body faces forward with its nose,
// the belt faces the viewer only while the body is turned side-on.
struct DkPlayerColours {
    uint8_t body[3];
    uint8_t nose[3];
    uint8_t belt[3];
    uint8_t ball[3];
};
DkPlayerColours dkPlayerColours(bool super);

// The body and the ball model files, each naming its images.
DkBytes dkPlayerBodyModel(bool super);
DkBytes dkPlayerBallModel(bool super);
DkBytes dkPlayerModelArchive(bool super);
DkBytes dkPlayerTextureArchive(bool super);
// The frames motion number n runs: from 0 to 6 + n % 5.
float dkPlayerMotionEnd(int number);
DkBytes dkPlayerMotionArchive();
// A body of 82 nodes (the carried object's node 81) with the body's images.
DkBytes dkPlayerCarryTestBody();
// The file of a player path above, or empty for any other path.
DkBytes dkPlayerFile(const std::string& path);
// The four model files, for the shader archive.
std::vector<DkBytes> dkPlayerModelFiles();
