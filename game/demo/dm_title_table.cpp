// The title's 27 runtime parts, in creation order: archive and part number.
#include "game/demo/dm_title.h"

const DM_TITLE_PART_ROW dmTitlePartTable[DM_TITLE_PARTS] = {
    {DM_TITLE_ARC_TITLE, 0},                           // cursor
    {DM_TITLE_ARC_LANG, 16},                           // press-start prompt
    {DM_TITLE_ARC_LANG, 0},  {DM_TITLE_ARC_LANG, 1},   // item 0 normal, selected
    {DM_TITLE_ARC_LANG, 2},  {DM_TITLE_ARC_LANG, 3},   // item 1
    {DM_TITLE_ARC_LANG, 4},  {DM_TITLE_ARC_LANG, 5},   // item 2
    {DM_TITLE_ARC_LANG, 6},  {DM_TITLE_ARC_LANG, 7},   // item 3
    {DM_TITLE_ARC_LANG, 10}, {DM_TITLE_ARC_LANG, 11},  // item 4
    {DM_TITLE_ARC_LANG, 12}, {DM_TITLE_ARC_LANG, 13},  // not shown
    {DM_TITLE_ARC_LANG, 14}, {DM_TITLE_ARC_LANG, 15}, {DM_TITLE_ARC_LANG, 17},  // messages
    {DM_TITLE_ARC_BTN, 14},  {DM_TITLE_ARC_BTN, 1},   {DM_TITLE_ARC_BTN, 23},
    {DM_TITLE_ARC_BTN, 10},                                                   // not shown
    {DM_TITLE_ARC_WIN, 0},                                                    // not shown
    {DM_TITLE_ARC_MSG, 4},   {DM_TITLE_ARC_MSG, 2},   {DM_TITLE_ARC_MSG, 3},  // 23 yes, 24 no
    {DM_TITLE_ARC_MSG, 0},   {DM_TITLE_ARC_MSG, 1},
};
