// The built-in models (the instruments and the model-not-found placeholder)
// are read, drawn and freed by the drawing side, which installs this table
// when it loads them; the document reaches them only through the table.
#pragma once

struct Model3D;

struct BuiltInModelServices {
    // The placeholder that stands for a missing model, or none.
    const Model3D *(*get_not_found_model)(void);
    // Frees the built-in models and what the drawing keeps as long as they live.
    void (*free_models)(void);
};

// Installs the table; none removes it (then no placeholder, nothing to free).
void set_built_in_model_services(const BuiltInModelServices *services);
// The placeholder of the installed table; none without one.
const Model3D *get_not_found_model(void);
// Frees the built-in models through the installed table; nothing without one.
void free_built_in_models(void);
