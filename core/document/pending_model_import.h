// The stand-in of the 3D Studio importer: the media store calls it where the
// importer will be called. A stand-in is a debt, deleted with the change that
// brings the importer.
#pragma once

struct Model3D;

// A new model of the file with a copy of the preview bytes; none until the
// importer lands, so no 3D Studio file imports yet.
Model3D *import_3ds_model(int preview_size, int size, const void *data, const void *preview);
