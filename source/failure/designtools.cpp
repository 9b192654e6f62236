// The design tools the Tools menu opens.
#include "failure/failure.h"

#include "gui/app.h"

void LamEvalDisplayOpen(kvWidget* parent, int command)
{
    CommandNotAvailable(parent, command == 2025 ? "Evaluate laminate" : "Create laminate");
}
