// Resource ids of the panelhost program.
#ifndef HOST_TOOLS_RES_H
#define HOST_TOOLS_RES_H

#define FONT_RESOURCE_ID 0x7F00       // the label font, a TrueType file

#endif
