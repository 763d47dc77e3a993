// Resource id of the label font that programs drawing labels carry (font.rc).
#ifndef HOST_DESIGNER_FONT_RES_H
#define HOST_DESIGNER_FONT_RES_H

#define FONT_RESOURCE_ID 0x7F00       // the label font, a TrueType file

#endif
