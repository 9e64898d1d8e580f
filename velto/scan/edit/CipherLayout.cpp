/*
 * Switches the cipher layout between 84, 108 and 112 characters. Each function stores its own
 * box's state first and then writes the row length, type code and cipher length; the two call each
 * other only to untick, so the recursion stops after one step.
 */
#include "velto/scan/edit/CipherLayout.h"

namespace velto::scan::edit {

void Set108Box(CipherLayout& layout, bool ticked) {
    layout.box108 = ticked;
    if (ticked) {
        layout.machineEmptied = true;
        layout.machineEnabled = false;
        layout.machineHighlighted = false;
        // Must run before the lines below: unticking writes the 84-character values, which 27, 0
        // and 108 then replace.
        if (layout.boxMachine) SetMachineBox(layout, false);
        layout.rowLength = 27;
        layout.cipher84 = 0;
        layout.typeCode = "01";
        layout.length = 108;
    } else {
        layout.rowLength = 21;
        layout.cipher84 = 1;
        layout.typeCode = "01";
        layout.length = 84;
    }
}

void SetMachineBox(CipherLayout& layout, bool ticked) {
    layout.boxMachine = ticked;
    if (ticked) {
        if (layout.box108) Set108Box(layout, false);
        layout.machineEnabled = true;
        layout.machineHighlighted = true;
        layout.rowLength = 28;
        layout.cipher84 = 0;
        layout.typeCode = "02";
        layout.length = 112;
    } else {
        layout.machineEmptied = true;
        layout.machineEnabled = false;
        layout.machineHighlighted = false;
        layout.rowLength = 21;
        layout.cipher84 = 1;
        layout.typeCode = "01";
        layout.length = 84;
    }
}

}  // namespace velto::scan::edit
