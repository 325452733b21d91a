/*
 * Turns a view's pose, root and hook into one world matrix per limb. Evaluation walks the model's
 * parent-first order, building each local matrix and multiplying it onto the parent's finished
 * result. The position query runs that same evaluation into a temporary array.
 */
#include <stdlib.h>
#include <string.h>

#include "gpu/mesh/mesh_eval.h"

extern "C" void host_mesh_view_reset(HostMeshView* view) {
  if (!view) return;
  memset(view, 0, sizeof *view);
  view->pose = -1;
  host_mesh_matrix_identity(&view->root);
  view->near_distance = 1.0f;
  view->supersample = 1;
  view->light[2] = -1.0f;
  view->ambient = 1.0f;
  view->color_scale[0] = view->color_scale[1] = view->color_scale[2] = 1.0f;
  view->alpha_scale = 1.0f;
}

// local = T x Rz x Ry x Rx
static void local_matrix(HostMeshMatrix* out, const float t[3], const float r[3]) {
  // Each rotation multiplies from the right, so a point is turned about x first, then y, then z,
  // and the translation set beforehand stays unchanged.
  host_mesh_matrix_identity(out);
  out->m[0][3] = t[0], out->m[1][3] = t[1], out->m[2][3] = t[2];
  host_mesh_rotate(out, 2, r[2]);
  host_mesh_rotate(out, 1, r[1]);
  host_mesh_rotate(out, 0, r[0]);
}

extern "C" int host_mesh_evaluate(const HostMeshView* view, HostMeshLimbMatrix* out) {
  if (!view || !view->model || !out) return 0;
  const HostMesh* m = view->model;
  const HostMeshPose* pose = view->pose >= 0 && view->pose < m->pose_count ? &m->poses[view->pose] : nullptr;
  for (int32_t k = 0; k < m->limb_count; k++) {
    const int32_t i = m->limb_order[k];
    const HostMeshLimb* limb = &m->limbs[i];
    float t[3], r[3];
    memcpy(t, limb->translation, sizeof t);
    // Limb 4 takes pose values 12 to 14. The hook receives these copies, so its changes never
    // reach the model.
    memcpy(r, pose ? pose->rotations + 3 * (size_t)i : limb->rest_rotation, sizeof r);
    int32_t dl = limb->display_list;
    int visible = 1;
    if (view->limb_hook) {
      visible = view->limb_hook(view->limb_user, i, &dl, t, r) != 0;
      if (dl < -1 || dl >= m->display_list_count) dl = -1;
    }
    HostMeshMatrix local;
    local_matrix(&local, t, r);
    // Safe to read only because limb_order places the parent earlier; index order could meet an
    // unfilled entry.
    const HostMeshMatrix* base = limb->parent < 0 ? &view->root : &out[limb->parent].world;
    host_mesh_matrix_multiply(&out[i].world, base, &local);
    out[i].display_list = dl;
    // A hidden limb still gets its matrix, since its children build on it.
    out[i].visible = dl >= 0 && visible;
  }
  return 1;
}

extern "C" int host_mesh_limb_position(const HostMeshView* view, int32_t limb, float* x, float* y, float* z) {
  if (!view || !view->model || limb < 0 || limb >= view->model->limb_count) return 0;
  HostMeshLimbMatrix* mats = (HostMeshLimbMatrix*)malloc(sizeof(HostMeshLimbMatrix) * (size_t)view->model->limb_count);
  if (!mats) return 0;
  host_mesh_evaluate(view, mats);
  const HostMeshMatrix* w = &mats[limb].world;
  if (x) *x = w->m[0][3];
  if (y) *y = w->m[1][3];
  if (z) *z = w->m[2][3];
  free(mats);
  return 1;
}
