// The icons of the resource script, drawn at any size: TLBXICON (the
// application: a box of stored disks with tally marks), ABOUTICON (the
// same for the About box), MEMO (a note, for the wait note) and XMEDIA
// (a disk with exchange arrows, for the media request).
#pragma once
#include <QIcon>
#include <QImage>

enum class IconId { kTlbxIcon, kAboutIcon, kMemo, kXMedia };

// A square image of the icon, size pixels wide.
QImage IconImage(IconId id, int size);
// The icon at the usual sizes (16 to 256 pixels).
QIcon ResourceIcon(IconId id);
