// The Qt side of dialogs, for the Qt files of source/gui.
#pragma once

// Queues a call of AppDeliverPostedMessages on the GUI thread's event loop;
// safe from any thread. Nothing without an application object.
void WakeQtEventLoop();
