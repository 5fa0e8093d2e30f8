permit(principal, action, resource) when { context == context == context == context };
permit(principal, action, resource) when { context.a < 1 < 1 < 1 };
permit(principal, action, resource) when { context has a has a has a };
permit(principal, action, resource) when { principal in principal in principal };
permit(principal, action, resource) when { context.a like "x" like "x" like "x" };
permit(principal, action, resource) when { principal is T is T is T };
