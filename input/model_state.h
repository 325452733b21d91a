/* What the model's files share inside the module. */
#ifndef QUILLON_INPUT_MODEL_STATE_H
#define QUILLON_INPUT_MODEL_STATE_H

void input_model_remember_paths(const char* settings_path, const char* bind_file_path);
/* A label field of the model: bounded copy. */
void input_set_label(char* field, const char* text);

#endif
